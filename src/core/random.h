#pragma once
// Random(n) with reseeding from the time of day, behind an interface so tests script draws.
#include <cstdint>

namespace bw {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Reseed(std::uint32_t seed) = 0;
    // A uniform integer from 0 to n - 1 (n >= 1).
    virtual int Random(int n) = 0;
};

// A small, fast generator (splitmix64): reseeding is cheap, as the game reseeds often.
class SplitMixRandom final : public RandomSource {
public:
    explicit SplitMixRandom(std::uint64_t seed = 0) : state_(seed) {}
    void Reseed(std::uint32_t seed) override { state_ = seed; }
    int Random(int n) override;

private:
    std::uint64_t state_;
};

}  // namespace bw
