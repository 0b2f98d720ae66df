#include "core/timer.h"

#include <algorithm>

namespace bw {

Timer::Timer(Scheduler& scheduler, int interval, Handler handler)
    : scheduler_(scheduler), handler_(std::move(handler)), interval_(interval) {
    scheduler_.add(this);
}

Timer::~Timer() { scheduler_.remove(this); }

void Timer::arm() {
    due_ = scheduler_.Now() + interval_;
    armOrder_ = scheduler_.nextArmOrder();
}

void Timer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) arm();
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (enabled_) arm();
}

void Scheduler::remove(Timer* t) { std::erase(timers_, t); }

std::optional<Millis> Scheduler::NextDue() const {
    std::optional<Millis> best;
    for (const Timer* t : timers_)
        if (t->enabled_ && (!best || t->due_ < *best)) best = t->due_;
    return best;
}

Timer* Scheduler::earliestDue(Millis until) const {
    Timer* best = nullptr;
    for (Timer* t : timers_) {
        if (!t->enabled_ || t->due_ > until) continue;
        if (!best || t->due_ < best->due_ ||
            (t->due_ == best->due_ && t->armOrder_ < best->armOrder_))
            best = t;
    }
    return best;
}

void Scheduler::RunUntil(Millis until) {
    while (Timer* t = earliestDue(until)) {
        const Millis due = t->due_;
        const Millis period = std::max(1, t->interval_);
        // A tick a little late takes its due time as "now", so a periodic timer keeps its
        // phase. One more than a whole interval late (the process was stopped or starved)
        // takes the real time: a step that sets the next interval then counts it from
        // now, and a sequence resumes one step at a time instead of in a burst.
        const bool resumes = lateness_ == Lateness::SkipMissed && until - t->due_ > period;
        now_ = std::max(now_, resumes ? until : t->due_);
        // Re-arm for the next period before the handler runs, so that a handler changing
        // its own interval or disabling itself overrides this, and a throwing one is safe.
        t->due_ = (resumes ? until : t->due_) + period;
        t->armOrder_ = nextArmOrder();
        if (tickObserver_) tickObserver_(*t, due);
        t->handler_();
        if (afterTick_) afterTick_();
    }
    now_ = std::max(now_, until);
}

}  // namespace bw
