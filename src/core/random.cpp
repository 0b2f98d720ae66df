#include "core/random.h"

namespace bw {

int SplitMixRandom::Random(int n) {
    if (n <= 1) return 0;
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 32 bits, scaled onto 0..n-1 by multiply-shift (no modulo bias worth noticing).
    return static_cast<int>(((z >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

}  // namespace bw
