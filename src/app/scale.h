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

// The file name of a picture drawn for `scale`: "Im_Base", "Im_Base@2x", ...
inline std::string ScaledName(std::string_view name, int scale) {
    std::string out(name);
    if (scale != 1) out += "@" + std::to_string(scale) + "x";
    return out;
}

}  // namespace bw
