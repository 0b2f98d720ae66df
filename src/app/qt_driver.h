#pragma once
// Drives the core's timers in real time from one precise Qt timer armed for the earliest
// due tick, and is the one boundary through which every Qt event calls into the core.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/real_time_dispatcher.h"

namespace bw {

class QtDriver final : public QObject, public RealTimeDispatcher {
    Q_OBJECT
  public:
    QtDriver();

    // Where store errors are shown (the main window once it exists).
    void SetErrorParent(QWidget* parent) { errorParent_ = parent; }

  private:
    Millis now() const override;
    void arm(std::optional<Millis> wait) override;
    void showStoreError(const char* message) override;
    void logLateness(const Timer& t, Millis due) const;

    QElapsedTimer clock_;
    QTimer timer_;
    QPointer<QWidget> errorParent_;
};

}  // namespace bw
