#include "core/real_time_dispatcher.h"

#include <algorithm>

#include "core/settings_store.h"

namespace bw {

void RealTimeDispatcher::Dispatch(const std::function<void()>& handler) {
    // Ticks that fell due before this event run first, in order.
    runGuarded([this] { scheduler_.RunUntil(now()); });
    runGuarded(handler);
    if (selfCheck_) selfCheck_();
    Rearm();
}

void RealTimeDispatcher::SetSelfCheck(const std::function<void()>& check) {
    selfCheck_ = check;
    scheduler_.SetAfterTick(check);
}

void RealTimeDispatcher::RunDueTicks() {
    runGuarded([this] { scheduler_.RunUntil(now()); });
    Rearm();
}

void RealTimeDispatcher::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const StoreError& e) {
        // As the toolkit's default handler does: the message, and the program goes on. The
        // box is modal: ticks go on while it is up.
        Rearm();
        showStoreError(e.what());
    }
}

void RealTimeDispatcher::Rearm() {
    const auto due = scheduler_.NextDue();
    if (!due) {
        arm(std::nullopt);
        return;
    }
    arm(std::clamp<Millis>(*due - now(), 0, kLongestWait));
}

}  // namespace bw
