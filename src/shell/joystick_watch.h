#pragma once
// Learns from udev when a joystick or game controller is plugged in or out: udev's monitor
// socket sits in the event loop, so nothing runs while no device changes.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

struct udev;
struct udev_monitor;

namespace bw {

class JoystickWatch final : public QObject {
    Q_OBJECT
  public:
    explicit JoystickWatch(QObject* parent = nullptr);
    ~JoystickWatch() override;

    // Whether udev knows of a joystick plugged in now.
    bool AnyPresent() const;

  signals:
    void Changed();

  private:
    void readMonitor();

    struct UdevDeleter {
        void operator()(udev* u) const;
        void operator()(udev_monitor* m) const;
    };
    std::unique_ptr<udev, UdevDeleter> udev_;
    std::unique_ptr<udev_monitor, UdevDeleter> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace bw
