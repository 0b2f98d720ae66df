#pragma once
// Drives the core's timers in a page: one setTimeout armed for the earliest due tick, the
// clock from performance.now(). Nothing runs between ticks. It is also the one boundary
// through which every page event calls into the core.
#include <functional>
#include <optional>

#include "core/dispatcher.h"
#include "core/timer.h"

namespace bw {

class WebDriver final : public Dispatcher {
  public:
    WebDriver();
    ~WebDriver() override;
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    Scheduler& scheduler() { return scheduler_; }

    void Dispatch(const std::function<void()>& handler) override;
    // Runs `check` after every tick and every event handler.
    void SetSelfCheck(const std::function<void()>& check);
    // Shows a store error's message; the program goes on.
    void SetErrorShower(std::function<void(const char*)> show) { showError_ = std::move(show); }
    // Runs once the core is done with an event or a tick: the page repaints what changed.
    void SetAfterRun(std::function<void()> afterRun) { afterRun_ = std::move(afterRun); }
    // The program has ended: no tick runs any more.
    void Stop();

  private:
    static void onTimeout(void* self);
    Millis now() const;
    void runGuarded(const std::function<void()>& handler);
    void rearm();
    void finish();

    Scheduler scheduler_{Scheduler::Lateness::SkipMissed};
    double origin_;
    long timeout_ = 0;  // the armed setTimeout, 0 for none
    std::optional<Millis> armedFor_;
    bool stopped_ = false;
    int depth_ = 0;  // Dispatch calls in progress (a handler may dispatch again)
    std::function<void()> selfCheck_;
    std::function<void(const char*)> showError_;
    std::function<void()> afterRun_;
};

}  // namespace bw
