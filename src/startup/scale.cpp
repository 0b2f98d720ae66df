#include "startup/scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace bw {

std::optional<int> ParseScale(std::string_view text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kLargestScale) return std::nullopt;
    return text[0] - '0';
}

int WholeScale(double screenFactor) {
    if (!(screenFactor >= 1.0)) return 1;  // also a factor that is not a number
    return static_cast<int>(std::min<double>(std::floor(screenFactor + 0.5), kLargestScale));
}

int ScaleForDpi(int dpi) {
    return WholeScale(static_cast<double>(dpi) / kBaseDpi);
}

int ScaleOnMonitor(std::optional<int> asked, int dpi) {
    return asked ? *asked : ScaleForDpi(dpi);
}

ToolkitScale ToolkitScaleFor(std::optional<int> asked, const char* callersFactor) {
    if (asked) return {std::to_string(*asked), "0"};
    if (!callersFactor) return {};
    // Read in the C form (a point, whatever the locale), the whole text or nothing.
    const char* end = callersFactor + std::strlen(callersFactor);
    double factor = 0;
    const auto [stop, error] = std::from_chars(callersFactor, end, factor);
    if (error != std::errc() || stop != end || !(factor > 0)) return {};
    return {std::to_string(WholeScale(factor)), std::nullopt};
}

}  // namespace bw
