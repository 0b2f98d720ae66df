#include "app/scale.h"

#include <algorithm>
#include <cmath>

namespace bw {

std::optional<int> ParseScale(std::string_view text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kLargestScale) return std::nullopt;
    return text[0] - '0';
}

int WholeScale(double screenFactor) {
    if (!(screenFactor >= 1.0)) return 1;  // also a factor that is not a number
    return static_cast<int>(std::min<double>(std::floor(screenFactor + 0.5), kLargestScale));
}

}  // namespace bw
