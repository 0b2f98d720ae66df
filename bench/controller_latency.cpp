// Controller-to-handler latency: how long after a button goes down on an SDL virtual
// controller the handheld's key handler runs, through the program's own path (the poll
// timer, SDL's game-controller events, the dispatcher). Presses come at random moments
// against the poll timer's phase. Prints the median, the 99th percentile and the maximum.
//
//   controller_latency [presses]
#include <SDL.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/qt_driver.h"
#include "core/random.h"
#include "core/wall_clock.h"
#include "game/handheld.h"
#include "shell/file_settings_store.h"
#include "shell/game_controllers.h"
#include "shell/sdl_sound_library.h"

namespace {

// When the left button's picture goes (the first thing the key handler does).
class PressSeen final : public bw::PanelObserver {
  public:
    PressSeen(const bw::PanelModel& panel, const QElapsedTimer& clock)
        : panel_(panel), clock_(clock) {}
    void SegmentChanged(bw::Seg) override {}
    // A shown button picture means the button is up, so a change that leaves Puls_Left hidden is
    // stamped as the press and one that leaves it shown as the release.
    void ButtonChanged(bw::Button b) override {
        if (b == bw::Button::Puls_Left)
            (panel_.Shown(b) ? releasedAt : pressedAt) = clock_.nsecsElapsed();
    }
    // Nanoseconds on the clock shared with main, so the two can be subtracted; -1 means not seen
    // since main last reset it.
    qint64 pressedAt = -1, releasedAt = -1;

  private:
    const bw::PanelModel& panel_;
    const QElapsedTimer& clock_;
};

// Runs an event loop instead of sleeping, so Qt timers keep firing through the gap; a precise
// timer, because Qt's default coarse one may be off by 5%.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The condition is tested before the time limit, so a change made by the last pass of events still
// counts. False means that limitMs ran out.
template <class Done>
bool waitUntil(Done done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Takes the value at the index nearest to p * (n - 1), sorting its own copy. For 200 values p =
// 0.5 gives index 100 (99.5 + 0.5) and p = 0.99 gives index 197 (197.01 + 0.5, cut).
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::atoi(argv[1]) : 200;
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 1;

    // mkdtemp writes the final name over the X's in place, hence a modifiable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bw-latency-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 1;
    const std::filesystem::path dir = tmpl;  // the store's file, away from the user's
    bw::QtDriver driver;
    bw::SystemWallClock wallClock;
    bw::SplitMixRandom random(1);
    bw::SdlSoundLibrary sound;
    bw::FileSettingsStore store(dir / "Brindlewick.reg");
    bw::Handheld handheld({driver.scheduler(), random, wallClock, sound, store});
    driver.Dispatch([&] { handheld.FormCreate(); });
    QElapsedTimer clock;
    clock.start();
    PressSeen seen(handheld.panel, clock);
    handheld.panel.SetObserver(&seen);

    QWidget window;  // stands for the handheld's window, active as after PLAY
    window.show();
    window.activateWindow();
    waitUntil([&] { return window.isActiveWindow(); }, 2000);

    bw::GameControllers controllers(handheld, driver, window);
    // A failed attach gives a negative index, for which SDL_JoystickOpen returns null, so the
    // check after Rescan covers both calls.
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    controllers.Rescan();
    if (!pad || controllers.OpenCount() != 1) {
        std::fprintf(stderr, "controller_latency: the virtual controller did not open\n");
        return 1;
    }

    // The fixed seed gives the same sequence of gaps in each run.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> gap(15, 45);
    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        waitMs(gap(gen));
        seen.pressedAt = -1;
        // Read before the button is set, so the cost of the SDL call counts as latency.
        const qint64 down = clock.nsecsElapsed();
        // This only stores the new state; SDL turns it into an event at its next joystick update.
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
        if (!waitUntil([&] { return seen.pressedAt >= 0; }, 1000)) {
            std::fprintf(stderr, "controller_latency: press %d never reached the handler\n", i);
            return 1;
        }
        ms.push_back(double(seen.pressedAt - down) / 1e6);
        waitMs(gap(gen));
        // Cleared before the button goes up, so that the wait ends on this release and not on an
        // earlier one.
        seen.releasedAt = -1;
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
        waitUntil([&] { return seen.releasedAt >= 0; }, 1000);
    }
    // seen is declared after handheld and so destroyed before it; the panel must not keep a
    // pointer to it.
    handheld.panel.SetObserver(nullptr);
    std::filesystem::remove_all(dir);

    std::printf(
        "controller button to key handler over %d presses (poll every %d ms): "
        "median %.2f ms, p99 %.2f ms, max %.2f ms\n",
        presses, bw::GameControllers::kPollMs, percentile(ms, 0.5), percentile(ms, 0.99),
        *std::max_element(ms.begin(), ms.end()));
    return 0;
}
