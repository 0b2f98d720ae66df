#pragma once
// Learns when a joystick or game controller is plugged in or out, so that nothing runs
// while no device changes. Where udev's daemon runs, its monitor socket sits in the event
// loop and its rules say which devices are joysticks. Where none runs (a container, a
// sandbox), nothing marks the devices: the input folder itself is watched, and SDL, told
// to do without udev, looks at its devices itself.
#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>

struct udev;
struct udev_monitor;

namespace bw {

class JoystickWatch final : public QObject {
    Q_OBJECT
  public:
    enum class Source { Udev, Folder };
    // udev where its daemon runs, else the input folder.
    static Source SourceHere();
    static constexpr const char* kInputFolder = "/dev/input";

    // `folder` is watched when `source` is Folder.
    explicit JoystickWatch(Source source, const QString& folder = kInputFolder,
                           QObject* parent = nullptr);
    ~JoystickWatch() override;

    Source source() const { return source_; }
    // Whether changes can be learnt at all: false when udev's monitor or the folder cannot
    // be watched.
    bool Watching() const;
    // Whether a joystick may be plugged in now: one udev knows of, or any input device in
    // the folder (SDL tells which are controllers).
    bool AnyPresent() const;

  signals:
    void Changed();

  private:
    void readMonitor();

    struct UdevDeleter {
        void operator()(udev* u) const;
        void operator()(udev_monitor* m) const;
    };
    Source source_;
    QString folder_;
    std::unique_ptr<udev, UdevDeleter> udev_;
    std::unique_ptr<udev_monitor, UdevDeleter> monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QFileSystemWatcher> folderWatch_;
};

}  // namespace bw
