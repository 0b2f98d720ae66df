#include "app/qt_driver.h"

#include <algorithm>

#include "core/settings_store.h"
#include "launcher/application.h"
#include "shell/logging.h"
#include "shell/title_bar.h"

namespace bw {

QtDriver::QtDriver() {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &QtDriver::onTimeout);
    if (lcTiming().isInfoEnabled())
        scheduler_.SetTickObserver([this](const Timer& t, Millis due) { logLateness(t, due); });
}

void QtDriver::logLateness(const Timer& t, Millis due) const {
    const qint64 lateUs = (clock_.nsecsElapsed() - due * 1'000'000) / 1000;
    qCInfo(lcTiming, "tick %d %lld", t.Interval(), lateUs);
}

Millis QtDriver::now() const {
    return NearestMillisecond(clock_.nsecsElapsed());
}

void QtDriver::Dispatch(const std::function<void()>& handler) {
    // Ticks that fell due before this event run first, in order.
    runGuarded([this] { scheduler_.RunUntil(now()); });
    runGuarded(handler);
    if (selfCheck_) selfCheck_();
    rearm();
}

void QtDriver::SetSelfCheck(const std::function<void()>& check) {
    selfCheck_ = check;
    scheduler_.SetAfterTick(check);
}

void QtDriver::onTimeout() {
    runGuarded([this] { scheduler_.RunUntil(now()); });
    rearm();
}

void QtDriver::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const StoreError& e) {
        // As the toolkit's default handler does: the message, and the program goes on.
        showError(e.what());
    }
}

void QtDriver::showError(const char* message) {
    rearm();  // the box is modal: ticks go on while it is up
    ShowCritical(errorParent_, QString::fromUtf8(kApplicationTitle), QString::fromUtf8(message));
}

void QtDriver::rearm() {
    const auto due = scheduler_.NextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, *due - now());
    timer_.start(static_cast<int>(std::min<qint64>(wait, 24LL * 3600 * 1000)));
}

}  // namespace bw
