#pragma once
// Deterministic time, randomness and wall clock for core tests.
#include <deque>
#include <stdexcept>
#include <vector>

#include "core/random.h"
#include "core/timer.h"
#include "core/wall_clock.h"

namespace bw::test {

// Hands out scripted draws in order; a draw outside 0..n-1 or an empty script fails the
// test loudly instead of silently wrapping.
class ScriptedRandom final : public RandomSource {
public:
    void Script(std::initializer_list<int> draws) { draws_.insert(draws_.end(), draws); }
    void Reseed(std::uint32_t seed) override { reseeds.push_back(seed); }
    int Random(int n) override {
        if (draws_.empty()) {
            if (fallback_) return fallback_->Random(n);
            throw std::logic_error("ScriptedRandom: no draw scripted");
        }
        const int v = draws_.front();
        draws_.pop_front();
        if (v < 0 || v >= n) throw std::logic_error("ScriptedRandom: draw outside 0..n-1");
        return v;
    }
    // Once the script runs out, draw from this generator instead (soak tests).
    void FallBackTo(RandomSource* r) { fallback_ = r; }
    std::size_t Left() const { return draws_.size(); }

    std::vector<std::uint32_t> reseeds;

private:
    std::deque<int> draws_;
    RandomSource* fallback_ = nullptr;
};

// A wall clock set by the test; it moves on with the virtual scheduler when bound to one.
class SetWallClock final : public WallClock {
public:
    explicit SetWallClock(const Scheduler* follow = nullptr) : follow_(follow) {}
    void Set(const LocalDateTime& t) {
        base_ = t;
        baseAt_ = follow_ ? follow_->Now() : 0;
    }
    LocalDateTime Now() const override;

private:
    const Scheduler* follow_;
    LocalDateTime base_{2026, 12, 22, 10, 0, 0, 0};
    Millis baseAt_ = 0;
};

}  // namespace bw::test
