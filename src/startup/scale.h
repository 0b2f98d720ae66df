#pragma once
// The handheld is drawn at a whole-number scale, so its 1-bit segments stay crisp blocks
// and its pictures can be drawn for that scale exactly.
#include <optional>
#include <string>
#include <string_view>

namespace bw {

inline constexpr int kLargestScale = 4;

// "1" to "4" as a scale; anything else (also " 2", "2x", "02") is not one.
std::optional<int> ParseScale(std::string_view text);

// The whole-number scale nearest to a screen's factor, halves rounded up, and never below
// 1 or above the largest scale the pictures are drawn for: 1.25 -> 1, 1.5 -> 2, 6 -> 4.
int WholeScale(double screenFactor);

// The dots per inch of a Windows monitor at factor 1.
inline constexpr int kBaseDpi = 96;

// The scale for a monitor of `dpi`, rounded as a screen's factor is: 96 -> 1, 144 -> 2,
// 192 -> 2, 288 -> 3.
int ScaleForDpi(int dpi);

// A scale asked for (ChooseScale: the option, else BRINDLEWICK_SCALE) holds on every
// monitor; otherwise each monitor's own DPI decides.
int ScaleOnMonitor(std::optional<int> asked, int dpi);

// The toolkit's own scale variables, QT_SCALE_FACTOR and QT_ENABLE_HIGHDPI_SCALING, as
// the program sets them before the toolkit starts; none leaves one as the caller has it.
struct ToolkitScale {
    std::optional<std::string> scaleFactor;
    std::optional<std::string> highDpiScaling;
};

// A scale asked for goes to the toolkit exactly, with the desktop's own factor off.
// Otherwise a factor the caller put in QT_SCALE_FACTOR (`callersFactor`, null when unset)
// is rounded as a screen's factor is (1.5 -> 2); one that is no number is left alone.
ToolkitScale ToolkitScaleFor(std::optional<int> asked, const char* callersFactor);

// The file name of a picture drawn for `scale`: "Im_Base", "Im_Base@2x", ...
inline std::string ScaledName(std::string_view name, int scale) {
    std::string out(name);
    if (scale != 1) out += "@" + std::to_string(scale) + "x";
    return out;
}

}  // namespace bw
