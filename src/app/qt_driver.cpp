/*
 * Gives RealTimeDispatcher its clock, its one single-shot timer and its error box; each timeout
 * runs the due ticks, which then arm the timer again.
 */
#include "app/qt_driver.h"

#include "launcher/application.h"
#include "shell/logging.h"
#include "shell/title_bar.h"

namespace bw {

QtDriver::QtDriver() {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { RunDueTicks(); });
    // Decided once, here: switching the log category on later adds no observer.
    if (lcTiming().isInfoEnabled())
        scheduler().SetTickObserver([this](const Timer& t, Millis due) { logLateness(t, due); });
}

void QtDriver::logLateness(const Timer& t, Millis due) const {
    // Can be negative, since now() rounds up: due 100 ms, run at 99.6 ms, gives -400.
    const qint64 lateUs = (clock_.nsecsElapsed() - due * 1'000'000) / 1000;
    qCInfo(lcTiming, "tick %d %lld", t.Interval(), lateUs);
}

Millis QtDriver::now() const {
    return NearestMillisecond(clock_.nsecsElapsed());
}

void QtDriver::showStoreError(const char* message) {
    ShowCritical(errorParent_, QString::fromUtf8(kApplicationTitle), QString::fromUtf8(message));
}

void QtDriver::arm(std::optional<Millis> wait) {
    if (!wait) {
        timer_.stop();
        return;
    }
    // Replaces any pending wait; kLongestWait, 86,400,000 ms, fits an int.
    timer_.start(static_cast<int>(*wait));
}

}  // namespace bw
