#pragma once
// Drives the core's timers in real time from one precise Qt timer armed for the earliest
// due tick, and is the one boundary through which every Qt event calls into the core.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/timer.h"
#include "core/dispatcher.h"

namespace bw {

class QtDriver final : public QObject, public Dispatcher {
    Q_OBJECT
public:
    QtDriver();

    Scheduler& scheduler() { return scheduler_; }
    // Where store errors are shown (the main window once it exists).
    void SetErrorParent(QWidget* parent) { errorParent_ = parent; }

    void Dispatch(const std::function<void()>& handler) override;
    // Runs `check` after every tick and every event handler.
    void SetSelfCheck(const std::function<void()>& check);

private:
    Millis now() const;
    void onTimeout();
    void logLateness(const Timer& t, Millis due) const;
    void runGuarded(const std::function<void()>& handler);
    void showError(const char* message);
    void rearm();

    Scheduler scheduler_{Scheduler::Lateness::SkipMissed};
    QElapsedTimer clock_;
    QTimer timer_;
    QPointer<QWidget> errorParent_;
    std::function<void()> selfCheck_;
};

}  // namespace bw
