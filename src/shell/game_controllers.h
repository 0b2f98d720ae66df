#pragma once
// Game controllers act as the keyboard and the handheld's buttons do, through the same
// handlers: the d-pad and the left stick as the arrow keys, the south and east face
// buttons as Ctrl and Alt, Start, Back and the north face button as left clicks on
// Game A, Game B and Time. Like keys, they act only while the handheld's window is the
// active one.
//
// Nothing of this costs anything while no controller is plugged in: udev (or, without its
// daemon, the input folder) says when one comes, and only then is SDL opened and polled;
// polling stops when the last one goes.
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "game/handheld.h"
#include "core/dispatcher.h"
#include "launcher/pad_actions.h"
#include "shell/joystick_watch.h"

namespace bw {

class GameControllers final : public QObject {
    Q_OBJECT
  public:
    // Read this often while a controller is open: an input waits half of it on average.
    static constexpr int kPollMs = 10;
    // After udev reports a change, how long SDL is read for it to notice the device.
    static constexpr int kSettleMs = 2000;

    GameControllers(Handheld& handheld, Dispatcher& dispatcher, const QWidget& window);
    ~GameControllers() override;
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Takes the controllers plugged in now and watches for those plugged in later, through
    // udev where its daemon runs, else through the input folder.
    void Start();
    void Start(std::unique_ptr<JoystickWatch> watch);
    // A controller may have come or gone: SDL is opened if need be and read for a while.
    void Rescan();
    // Reads what SDL has queued; the poll timer calls it while SDL is being read.
    void Poll();

    int OpenCount() const;
    bool Polling() const { return timer_.isActive(); }

  private:
    struct Pad;

    static void tellUnavailable(const char* why);
    bool startSdl();
    void openAll();
    void open(int deviceIndex);
    void close(int instanceId);
    Pad* find(int instanceId);
    void button(int instanceId, int sdlButton, bool down);
    void stick(int instanceId, int value);
    void updatePolling();

    PadActions actions_;
    const QWidget& window_;
    std::unique_ptr<JoystickWatch> watch_;
    QTimer timer_;
    QDeadlineTimer settle_;
    bool sdlStarted_ = false;
    std::vector<Pad> pads_;
    std::set<int> ignored_;                  // instance ids of controllers with no mapping
};

}  // namespace bw
