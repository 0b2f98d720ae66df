#pragma once
// Timers with the handheld's exact semantics, scheduled on a clock that the front end
// (or a test) advances. The core never reads a clock of its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bw {

using Millis = std::int64_t;

// A real-time driver's clock, read to the nearest millisecond: a timer armed from the
// truncated time would fire up to a whole millisecond late, half a millisecond on average.
constexpr Millis NearestMillisecond(std::int64_t nanoseconds) {
    return (nanoseconds + 500'000) / 1'000'000;
}

class Scheduler;

class Timer {
public:
    using Handler = std::function<void()>;

    Timer(Scheduler& scheduler, int interval, Handler handler);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const { return interval_; }
    bool Enabled() const { return enabled_; }

    // Same value: nothing. A new interval on an enabled timer restarts its countdown now.
    void SetInterval(int ms);
    // Enabling starts a full countdown; disabling cancels the pending tick.
    void SetEnabled(bool on);

    // When the next tick is due; meaningful only while enabled.
    Millis Due() const { return due_; }

private:
    friend class Scheduler;
    void arm();

    Scheduler& scheduler_;
    Handler handler_;
    int interval_;
    bool enabled_ = false;
    Millis due_ = 0;
    std::uint64_t armOrder_ = 0;
};

class Scheduler {
public:
    enum class Lateness {
        EveryTick,   // catch up every tick that fell due (virtual time)
        SkipMissed,  // real time: a tick more than one interval late runs once, at "now"
    };

    explicit Scheduler(Lateness lateness) : lateness_(lateness) {}

    Millis Now() const { return now_; }
    std::optional<Millis> NextDue() const;

    // Fires every tick due at or before `until`, earliest due first, ties in arming order.
    // During a tick "now" is that tick's due time (with SkipMissed, `until` for a tick
    // more than one interval late); afterwards it is `until`. A handler
    // that throws leaves the scheduler consistent: its timer was re-armed before the call.
    void RunUntil(Millis until);

    // Runs after every tick's handler that returns (a self-check of the state it changed).
    void SetAfterTick(std::function<void()> check) { afterTick_ = std::move(check); }

    // Told of every tick just before its handler runs, with the due time it runs for
    // (measuring the real scheduler's lateness).
    using TickObserver = std::function<void(const Timer&, Millis due)>;
    void SetTickObserver(TickObserver observer) { tickObserver_ = std::move(observer); }

private:
    friend class Timer;
    void add(Timer* t) { timers_.push_back(t); }
    void remove(Timer* t);
    Timer* earliestDue(Millis until) const;
    std::uint64_t nextArmOrder() { return ++armCounter_; }

    Lateness lateness_;
    Millis now_ = 0;
    std::uint64_t armCounter_ = 0;
    std::vector<Timer*> timers_;
    std::function<void()> afterTick_;

    TickObserver tickObserver_;
};

// Virtual time for tests and headless runs.
class VirtualScheduler : public Scheduler {
public:
    VirtualScheduler() : Scheduler(Lateness::EveryTick) {}
    void AdvanceTo(Millis t) { RunUntil(t); }
    void AdvanceBy(Millis ms) { RunUntil(Now() + ms); }
};

}  // namespace bw
