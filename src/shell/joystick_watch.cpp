/*
 * Turns device changes from one of two sources into the Changed signal. The source is fixed at
 * construction; if setting up its watcher fails, that pointer stays null, which is what Watching
 * reports. With udev, the notifier calls readMonitor from the event loop, and only joystick events
 * lead to a signal. With the folder, each directory change is passed on unfiltered.
 */
#include "shell/joystick_watch.h"

#include <libudev.h>

#include <QDir>
#include <cstring>

namespace bw {

namespace {

// udev's input rules mark every joystick and game controller so.
bool isJoystick(udev_device* device) {
    const char* value = udev_device_get_property_value(device, "ID_INPUT_JOYSTICK");
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

void JoystickWatch::UdevDeleter::operator()(udev* u) const {
    udev_unref(u);
}
void JoystickWatch::UdevDeleter::operator()(udev_monitor* m) const {
    udev_monitor_unref(m);
}

JoystickWatch::Source JoystickWatch::SourceHere() {
    udev* u = udev_new();
    if (!u) return Source::Folder;
    udev_queue* queue = udev_queue_new(u);
    // A queue that cannot be created counts as no daemon, so the folder is chosen.
    const bool daemon = queue && udev_queue_get_udev_is_active(queue);
    udev_queue_unref(queue);
    udev_unref(u);
    return daemon ? Source::Udev : Source::Folder;
}

JoystickWatch::JoystickWatch(Source source, const QString& folder, QObject* parent)
    : QObject(parent), source_(source), folder_(folder) {
    if (source == Source::Folder) {
        folderWatch_ = std::make_unique<QFileSystemWatcher>();
        if (!folderWatch_->addPath(folder)) {
            folderWatch_.reset();
            return;
        }
        connect(folderWatch_.get(), &QFileSystemWatcher::directoryChanged, this,
                &JoystickWatch::Changed);
        return;
    }
    udev_.reset(udev_new());
    if (!udev_) return;
    // "udev" rather than "kernel": the event comes once the rules have run, when the
    // device is marked and its node may be opened.
    monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    // The filter is added before receiving starts, so that it is in force from the first event. On
    // failure only the monitor is dropped: udev_ stays, and AnyPresent can still enumerate.
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_.get()) < 0) {
        monitor_.reset();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_.get()),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &JoystickWatch::readMonitor);
}

// Members are destroyed in reverse order of declaration: the notifier before the monitor whose
// socket it watches, and the monitor before udev_.
JoystickWatch::~JoystickWatch() = default;

bool JoystickWatch::Watching() const {
    return source_ == Source::Folder ? folderWatch_ != nullptr : monitor_ != nullptr;
}

bool JoystickWatch::AnyPresent() const {
    if (source_ == Source::Folder)
        return !QDir(folder_)
                    .entryList({QStringLiteral("event*"), QStringLiteral("js*")},
                               QDir::System | QDir::Files)
                    .isEmpty();
    if (!udev_) return false;
    udev_enumerate* e = udev_enumerate_new(udev_.get());
    if (!e) return false;
    udev_enumerate_add_match_subsystem(e, "input");
    udev_enumerate_add_match_property(e, "ID_INPUT_JOYSTICK", "1");
    // The list belongs to the enumerator, so only whether it has a first entry is kept past the
    // unref.
    const bool found = udev_enumerate_scan_devices(e) >= 0 && udev_enumerate_get_list_entry(e);
    udev_enumerate_unref(e);
    return found;
}

void JoystickWatch::readMonitor() {
    bool joystick = false;
    // The socket does not block: read every event that is waiting.
    while (udev_device* device = udev_monitor_receive_device(monitor_.get())) {
        // Once one joystick is found the rest are only released: three waiting events with a
        // joystick second give a single Changed.
        joystick = joystick || isJoystick(device);
        udev_device_unref(device);
    }
    if (joystick) emit Changed();
}

}  // namespace bw
