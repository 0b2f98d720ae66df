#pragma once
// The handler boundary of a desktop front end that drives the scheduler in real time from
// one timer of its own: every event first runs the ticks that fell due before it, a store
// error becomes the front end's message box and the program goes on, and the timer is then
// armed for the next due tick (none while nothing is due). The front end supplies its
// clock, its timer and its box.
#include <functional>
#include <optional>

#include "core/dispatcher.h"
#include "core/timer.h"

namespace bw {

class RealTimeDispatcher : public Dispatcher {
  public:
    // A wait is never armed for longer than this; the timer then simply comes again.
    static constexpr Millis kLongestWait = 24LL * 3600 * 1000;

    Scheduler& scheduler() { return scheduler_; }

    void Dispatch(const std::function<void()>& handler) override;
    // Runs `check` after every tick and every event handler.
    void SetSelfCheck(const std::function<void()>& check);

  protected:
    // What the front end's timer runs when it fires.
    void RunDueTicks();
    // Arms the front end's timer anew for the next due tick.
    void Rearm();

  private:
    // The front end's clock, in milliseconds.
    virtual Millis now() const = 0;
    // Arms the one timer for `wait` milliseconds from now (0 to kLongestWait); none
    // disarms it.
    virtual void arm(std::optional<Millis> wait) = 0;
    // Shows a store error's message; ticks go on while the box is up.
    virtual void showStoreError(const char* message) = 0;

    void runGuarded(const std::function<void()>& handler);

    Scheduler scheduler_{Scheduler::Lateness::SkipMissed};
    std::function<void()> selfCheck_;
};

}  // namespace bw
