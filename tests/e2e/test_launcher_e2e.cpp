// The launcher as a user meets it, in the real program on the X server: the first and the
// second run, a missing sound folder, and the ways out. The bell is heard through the
// server's keyboard extension, which tells every listening client when it rings.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/test_launcher_e2e_bell.h"
#include "e2e/x11_driver.h"
#include "shell/file_settings_store.h"

// Xlib's macros break Qt's headers: it comes after them.
#include <X11/Xlib.h>

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kAbsent = -99;

// Every mapped window of exactly this title (the first-run notice shares the handheld's).
std::vector<Window> WindowsTitled(const std::string& title) {
    // xdotool reads the name as a regular expression, so special characters are escaped and both
    // ends anchored: "a.b" becomes "^a\.b$", which matches neither "axb" nor "a.b c".
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    // Unmapped windows are left out of the search, which is why handheld() stays empty while the
    // handheld waits hidden.
    std::istringstream ids(Run({"xdotool", "search", "--onlyvisible", "--name", pattern + "$"}));
    std::vector<Window> found;
    for (std::string id; ids >> id;) found.push_back({id, GeometryOf(id)});
    return found;
}

bool isHandheld(const Window& w) {
    return w.geometry.size() == QSize(540, 358);
}

std::optional<Window> handheld() {
    for (const Window& w : WindowsTitled(kMainTitle))
        if (isHandheld(w)) return w;
    return std::nullopt;
}

std::optional<Window> notice() {
    // Whatever else is visible under the handheld's title counts, so a test that expects no notice
    // also fails on another box with that caption.
    for (const Window& w : WindowsTitled(kMainTitle))
        if (!isHandheld(w)) return w;
    return std::nullopt;
}

// Polls `find` until its result tests true. The result type must also be default-constructible, as
// {} (nullopt or false) reports the timeout. `find` runs before the clock is checked, so it is
// tried at least once, and a slow search can stretch the wait past `timeout`.
template <typename F>
auto waitFor(F find, std::chrono::milliseconds timeout = 10s) -> decltype(find()) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto found = find()) return found;
        if (std::chrono::steady_clock::now() > end) return {};
        Sleep(50ms);
    }
}

Options options(bool withSound, const std::string& settings = {}) {
    Options o;
    o.withSound = withSound;
    o.settings = settings;
    return o;
}

int stored(const Program& program, const char* name) {
    // A new store is opened for each reading, so the answer comes from the file the program has
    // written and not from a store kept by the test.
    FileSettingsStore store(program.SettingsFile());
    store.Open("Software\\Quillmoss\\Brindlewick");
    // The default of -99 differs from the modes these tests store or expect, -1 to 2, so a missing
    // value cannot pass for a written one.
    return store.ReadInteger("", name, kAbsent);
}

QPoint playButton(const Window& launcher) {
    return launcher.geometry.topLeft() + QPoint(127, 325);
}

void dismiss(const Window& box) {
    Focus(box.id);
    Key("Return");
}

TEST(LauncherEndToEnd, FirstRunAsksForAModeThenCentresTheHandheldAndRingsWithTheNotice) {
    BellListener bell;
    Program program(options(true));
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    // (1024 - 255) / 2 is 384.5, cut to 384, and (768 - 348) / 2 is 210.
    EXPECT_EQ(launcher->geometry, QRect(384, 210, 255, 348)) << "centred on 1024 x 768";
    Sleep(500ms);
    EXPECT_FALSE(handheld()) << "the handheld waits unmapped, out of every window list";

    // No choice yet: PLAY does nothing.
    Click(playButton(*launcher));
    // That nothing happens cannot be polled for, so the test allows a fixed time in which a wrong
    // reaction would show.
    Sleep(700ms);
    EXPECT_TRUE(FindWindow(kLauncherTitle));
    EXPECT_FALSE(handheld());
    EXPECT_EQ(stored(program, "SoundMode"), kAbsent);

    // Choose the first entry from the list, then PLAY.
    Click(launcher->geometry.topLeft() + QPoint(133 + 48, 277 + 10));
    Sleep(300ms);
    // Home makes the choice independent of which entry the list opens on; the first entry is
    // stored as mode 0, checked below.
    Key("Home");
    Key("Return");
    Sleep(300ms);
    // Still silent just before PLAY, so the ring counted below belongs to what PLAY sets off.
    EXPECT_EQ(bell.Rings(), 0);
    Click(playButton(*launcher));

    const auto box = waitFor(notice);
    ASSERT_TRUE(box) << "the first-run notice";
    EXPECT_GE(bell.Rings(), 1) << "the bell rings with the notice";
    EXPECT_FALSE(FindWindow(kLauncherTitle)) << "the launcher closed";
    // Centred as well: (1024 - 540) / 2 is 242 and (768 - 358) / 2 is 205.
    EXPECT_EQ(handheld()->geometry.topLeft(), QPoint(242, 205));
    // It shares the handheld's caption: as the handheld's own dialog, a window manager
    // does not take it for a second main window of the program.
    EXPECT_EQ(TransientFor(box->id), handheld()->id);
    EXPECT_NE(PropertyOf(box->id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"),
              std::string::npos);
    EXPECT_EQ(stored(program, "SoundMode"), 0);
    EXPECT_EQ(stored(program, "FirstRun"), 1);
    dismiss(*box);
    EXPECT_TRUE(waitFor([] { return !notice(); }, 5s));
    EXPECT_TRUE(program.Running());
}

TEST(LauncherEndToEnd, TheSecondRunHasTheModePreselectedAndNoNotice) {
    BellListener bell;
    Program program(options(true, SettingsWith({{"SoundMode", 1}, {"FirstRun", 1}})));
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    Click(playButton(*launcher));  // PLAY at once: the stored mode is already chosen
    // A handheld whose left edge is still at a negative x does not count yet; its place is checked
    // once it has come onto the screen.
    const auto shown = waitFor([] {
        auto w = handheld();
        return w && w->geometry.x() >= 0 ? w : std::nullopt;
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->geometry.topLeft(), QPoint(242, 205));
    Sleep(700ms);
    EXPECT_FALSE(notice());
    EXPECT_EQ(bell.Rings(), 0);
    EXPECT_EQ(stored(program, "SoundMode"), 1);
}

// The caller's own session, as a desktop terminal has it, while the test's program runs.
class CallersSession {
  public:
    explicit CallersSession(const std::filesystem::path& root) {
        set("HOME", root / "home");
        set("XDG_CONFIG_HOME", root / "home/.config");
        set("XDG_DATA_HOME", root / "home/.local/share");
        set("WAYLAND_DISPLAY", "wayland-brindlewick-absent");
        set("QT_QPA_PLATFORM", "wayland");
        set("SDL_AUDIODRIVER", "alsa");
    }
    // A variable that was unset before is removed again, not left empty. Restoring runs in the
    // order of setting, so each name may be set just once: with two entries for a name, the later
    // one would put back the first replacement.
    ~CallersSession() {
        for (auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

  private:
    void set(const std::string& name, const std::string& value) {
        const char* old = getenv(name.c_str());
        // The old value is copied before setenv, which may invalidate the pointer getenv gave.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LauncherEndToEnd, ThePlayersOwnSettingsAndSessionAreNeverUsed) {
    test::TempDir caller;
    const auto callersFile = caller.path() / "home/.config/Quillmoss/Brindlewick.reg";
    std::filesystem::create_directories(callersFile.parent_path());
    // Mode 0 here against mode 1 in the test's own settings, so a mix-up of the two files shows in
    // the values.
    const std::string callersText = SettingsWith({{"SoundMode", 0}, {"HiScoreA", 420}});
    std::ofstream(callersFile) << callersText;
    CallersSession session(caller.path());

    Program program(options(true, SettingsWith({{"SoundMode", 1}, {"FirstRun", 1}})));
    const Window shown = program.PlayThroughLauncher();
    EXPECT_EQ(shown.geometry.topLeft(), QPoint(242, 205)) << "shown on the test's own server";
    EXPECT_EQ(stored(program, "SoundMode"), 1) << "PLAY wrote the test's own file";
    EXPECT_EQ(fileText(callersFile), callersText);
    std::vector<std::filesystem::path> callersFiles;
    // Folders are counted too, so even an empty .local/share made under this home would raise the
    // total.
    for (const auto& e : std::filesystem::recursive_directory_iterator(caller.path()))
        callersFiles.push_back(e.path());
    EXPECT_EQ(callersFiles.size(), 4u) << "home, .config, Quillmoss and the file, nothing new";
}

TEST(LauncherEndToEnd, AMissingSoundFolderEndsTheProgramWithoutShowingTheHandheld) {
    Program program(options(false, SettingsWith({{"SoundMode", 0}, {"FirstRun", 1}})));
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    Click(playButton(*launcher));
    const auto box = WaitForWindow("Error");
    ASSERT_TRUE(box);
    EXPECT_FALSE(handheld());
    dismiss(*box);
    // The program ends only after the box is dismissed, and with 1, where a normal end gives 0.
    EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(1))
        << "the failure shows in the exit status";
    EXPECT_EQ(stored(program, "SoundMode"), -1);
}

TEST(LauncherEndToEnd, EscEndsTheProgramFromTheLauncherAndFromTheHandheld) {
    // Mode 2 is the entry without sound, so PLAY gets through although no sound folder is
    // supplied. Each block below ends its program before the next starts, so the window searches
    // cannot find the earlier one's windows.
    const std::string settings = SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}});
    {
        Program program(options(false, settings));
        const auto launcher = WaitForWindow(kLauncherTitle);
        ASSERT_TRUE(launcher);
        Focus(launcher->id);
        Key("Escape");
        EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(0)) << "Esc in the launcher";
    }
    {
        Program program(options(false, settings));
        const Window w = program.PlayThroughLauncher();
        Focus(w.id);
        Key("F1");
        const auto about = WaitForWindow("About the author...");
        ASSERT_TRUE(about) << "F1 shows the about window";
        EXPECT_EQ(about->geometry, QRect(0, 0, 275, 224));
        EXPECT_TRUE(program.Running());
        // The about window is still open; the focus goes back so that Escape reaches the handheld.
        Focus(w.id);
        Key("Escape");
        EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(0)) << "Esc on the handheld";
    }
}

TEST(LauncherEndToEnd, ResetHiscoresFromTheRightClickMenuWritesBothAndRings) {
    Program program(options(
        false,
        SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}, {"HiScoreA", 120}, {"HiScoreB", 3400}})));
    const Window w = program.PlayThroughLauncher();
    // Listening starts once the handheld is up, so a ring during the launch would not be counted.
    BellListener bell;
    Focus(w.id);
    Click(w.geometry.topLeft() + QPoint(30, 300), 3);
    Sleep(500ms);
    // About, the readme, then past the two disabled items to the reset.
    for (int i = 0; i < 3; ++i) Key("Down");
    EXPECT_EQ(bell.Rings(), 0);
    Key("Return");
    // The bell rings after both writes.
    EXPECT_TRUE(waitFor([&] { return bell.Rings() > 0 ? std::optional(true) : std::nullopt; }, 5s));
    EXPECT_EQ(stored(program, "HiScoreA"), 0);
    EXPECT_EQ(stored(program, "HiScoreB"), 0);
    // Leaves time for a second ring to arrive, as the reset must ring exactly once.
    Sleep(300ms);
    EXPECT_EQ(bell.Rings(), 1);
    EXPECT_TRUE(program.Running());
}

// The least of a window manager that places windows when they are mapped, as a Wayland
// compositor does: it maps what asks to be mapped, but holds the handheld back a while,
// and notes when each window asked. A desktop places a window clear of those already
// there, so a notice asking before the handheld stands would push the handheld aside.
class SlowPlacingManager {
  public:
    // X lets one client at a time select SubstructureRedirectMask on the root window, so no other
    // window manager may be running. From then on, other clients' requests to map or configure
    // top-level windows arrive here as events instead of taking effect. XSync makes sure the
    // server has taken the selection before a program can start, and the thread comes last because
    // it uses the connection from its first step.
    explicit SlowPlacingManager(std::chrono::milliseconds hold) : hold_(hold) {
        display_ = XOpenDisplay(nullptr);
        XSelectInput(display_, DefaultRootWindow(display_),
                     SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { run(); });
    }
    // The thread must have finished before the connection it uses is closed. It waits at most 10
    // ms at a time, so it sees the flag soon even when the hold is an hour.
    ~SlowPlacingManager() {
        stop_ = true;
        thread_.join();
        XCloseDisplay(display_);
    }
    SlowPlacingManager(const SlowPlacingManager&) = delete;
    SlowPlacingManager& operator=(const SlowPlacingManager&) = delete;

    // When the handheld was mapped and when the notice asked to be, from the manager's
    // start; nullopt: not yet.
    std::optional<std::chrono::milliseconds> HandheldMapped() {
        std::lock_guard lock(mutex_);
        return handheldMapped_;
    }
    std::optional<std::chrono::milliseconds> NoticeAsked() {
        std::lock_guard lock(mutex_);
        return noticeAsked_;
    }

  private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds since() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    }
    bool isHandheld(::Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(display_, w, &a) && a.width == 540 && a.height == 358;
    }
    void run() {
        std::optional<::Window> held;
        Clock::time_point heldSince;
        while (!stop_) {
            // The manager's own map request is not redirected, so this really shows the window.
            // Both times are noted by this one thread: a notice that asks because the handheld
            // appeared is read from the queue after handheldMapped_ is set, and can never carry an
            // earlier time.
            if (held && Clock::now() - heldSince >= hold_) {
                XMapWindow(display_, *held);
                XFlush(display_);
                std::lock_guard lock(mutex_);
                handheldMapped_ = since();
                held.reset();
            }
            // Events Xlib has already read from the socket would not wake poll, so its queue is
            // checked first. The 10 ms limit brings the loop back to look at the hold and at
            // stop_.
            if (!XPending(display_)) {
                pollfd fd{ConnectionNumber(display_), POLLIN, 0};
                poll(&fd, 1, 10);
                continue;
            }
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                // Passed on as asked, with value_mask telling which fields count. Without this,
                // windows could not move or resize themselves while the manager runs.
                XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
                XConfigureWindow(display_, r.window, r.value_mask, &c);
            } else if (e.type == MapRequest) {
                const ::Window w = e.xmaprequest.window;
                char* name = nullptr;
                const bool main = XFetchName(display_, w, &name) && name == std::string(kMainTitle);
                if (name) XFree(name);
                if (main && isHandheld(w)) {
                    // Skips the mapping below, so the window stays hidden until the hold is over.
                    // A repeated request would start the hold again.
                    held = w;
                    heldSince = Clock::now();
                    continue;
                }
                if (main) {
                    std::lock_guard lock(mutex_);
                    // Keeps the first request; a later one must not hide that the notice came too
                    // early.
                    if (!noticeAsked_) noticeAsked_ = since();
                }
                XMapWindow(display_, w);
            }
            XFlush(display_);
        }
    }

    std::chrono::milliseconds hold_;
    Display* display_ = nullptr;
    Clock::time_point start_ = Clock::now();
    std::atomic<bool> stop_ = false;
    // Guards the two times below, written by the manager's thread and read by the test's.
    std::mutex mutex_;
    std::optional<std::chrono::milliseconds> handheldMapped_, noticeAsked_;
    std::thread thread_;
};

TEST(LauncherEndToEnd, TheFirstRunNoticeWaitsUntilTheHandheldStandsOnTheScreen) {
    SlowPlacingManager manager(600ms);
    // With no FirstRun value stored, the notice is due after PLAY.
    Program program(options(false, SettingsWith({{"SoundMode", 2}})));
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    Sleep(300ms);
    Click(playButton(*launcher));
    ASSERT_TRUE(waitFor([&] { return manager.NoticeAsked(); }));
    ASSERT_TRUE(manager.HandheldMapped()) << "the notice asked while the handheld was held back";
    // Equal is allowed, as both times are cut to whole milliseconds.
    EXPECT_GE(*manager.NoticeAsked(), *manager.HandheldMapped());
    EXPECT_TRUE(waitFor(notice)) << "and it comes";
}

TEST(LauncherEndToEnd, TheNoticeComesWhenTheDesktopNeverShowsTheHandheld) {
    // An hour outlasts the test, so the handheld's request is never granted and the notice has to
    // come without it.
    SlowPlacingManager manager(1h);
    Program program(options(false, SettingsWith({{"SoundMode", 2}})));
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    Sleep(300ms);
    Click(playButton(*launcher));
    EXPECT_TRUE(waitFor([&] { return manager.NoticeAsked(); }, 5s)) << "after a moment at most";
    EXPECT_FALSE(manager.HandheldMapped());
}

}  // namespace
}  // namespace bw::e2e
