// Measures the running program from outside, on the X server it runs on (DISPLAY):
//   xprobe cputime PID               CPU time the process has used, in nanoseconds
//   xprobe start MARKER CMD...       milliseconds from starting CMD to MARKER on its stderr
//   xprobe start-play MARKER CMD...  the same, then presses the launcher's PLAY (XTest) and
//                                    prints the milliseconds from the release to the next
//                                    MARKER, the handheld's first paint
//   xprobe keys COUNT                key press (XTest) to the damage over the player's lanes,
//                                    the cat moved between two lanes COUNT times
// Started programs get SIGTERM (then SIGKILL) by their process id when measured.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "panel/layout.h"

extern char** environ;

namespace {

constexpr const char* kMainTitle = "Brindlewick (Orvane) Simulator";
constexpr const char* kLauncherTitle = "About Brindlewick...";
// The launcher's PLAY button, centre, in the launcher's window pixels.
constexpr int kPlayX = 95 + 65 / 2, kPlayY = 313 + 25 / 2;

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

pid_t startedChild = -1;  // stopped on any failure, so that no started program is left

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "xprobe: %s\n", what.c_str());
    if (startedChild > 0) {
        kill(startedChild, SIGKILL);
        waitpid(startedChild, nullptr, 0);
    }
    std::exit(1);
}

struct Child {
    pid_t pid = -1;
    int err = -1;  // its stderr
    std::string pending;

    // Waits for a line holding `marker`, up to `timeoutMs`.
    bool waitFor(const char* marker, double timeoutMs) {
        const double end = nowMs() + timeoutMs;
        for (;;) {
            if (const auto nl = pending.find('\n'); nl != std::string::npos) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (line.find(marker) != std::string::npos) return true;
                continue;
            }
            const double left = end - nowMs();
            if (left <= 0) return false;
            pollfd p{err, POLLIN, 0};
            if (poll(&p, 1, int(left) + 1) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(err, buf, sizeof buf);
            if (n <= 0) return false;  // it ended
            pending.append(buf, std::size_t(n));
        }
    }

    void stop() {
        if (pid <= 0) return;
        startedChild = -1;
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                close(err);
                return;
            }
            usleep(10'000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(err);
    }
};

Child spawnWithStderr(char** argv) {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
    // Its stdout is not ours: a reader of ours waits for our end only.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    Child c;
    if (posix_spawnp(&c.pid, argv[0], &fa, nullptr, argv, environ) != 0)
        fail(std::string("cannot start ") + argv[0]);
    posix_spawn_file_actions_destroy(&fa);
    startedChild = c.pid;
    close(fds[1]);
    c.err = fds[0];
    return c;
}

struct Display {
    ::Display* dpy = XOpenDisplay(nullptr);
    int damageEvent = 0;

    Display() {
        if (!dpy) fail("cannot open the display");
        int damageError = 0, a, b, c, d;
        if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) fail("no DAMAGE extension");
        if (!XTestQueryExtension(dpy, &a, &b, &c, &d)) fail("no XTEST extension");
    }
    ~Display() { XCloseDisplay(dpy); }

    std::optional<::Window> findMapped(const char* title) const {
        ::Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return {};
        std::optional<::Window> found;
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attrs{};
            if (XFetchName(dpy, children[i], &name) && name && std::strcmp(name, title) == 0 &&
                XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable)
                found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return found;
    }

    ::Window waitFor(const char* title, double timeoutMs) const {
        const double end = nowMs() + timeoutMs;
        while (nowMs() < end) {
            if (auto w = findMapped(title)) return *w;
            usleep(5'000);
        }
        fail(std::string("no window ") + title);
    }

    void rootPosition(::Window w, int& x, int& y) const {
        ::Window child;
        XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    }

    // The next damage report on the window, up to `timeoutMs`.
    std::optional<XDamageNotifyEvent> nextDamage(double timeoutMs) const {
        const double end = nowMs() + timeoutMs;
        for (;;) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type == damageEvent + XDamageNotify)
                    return *reinterpret_cast<XDamageNotifyEvent*>(&e);
            }
            const double left = end - nowMs();
            if (left <= 0) return {};
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, int(left) + 1);
        }
    }

    void drain(double forMs) const {
        while (nextDamage(forMs)) {
        }
    }
};

int cputime(const char* pidText) {
    clockid_t clock;
    if (clock_getcpuclockid(pid_t(std::atoi(pidText)), &clock) != 0) fail("no such process");
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) fail("cannot read its CPU time");
    std::printf("%lld\n", (long long)ts.tv_sec * 1'000'000'000LL + ts.tv_nsec);
    return 0;
}

void click(const Display& d, int x, int y, double& releasedAt) {
    XTestFakeMotionEvent(d.dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d.dpy, 1, True, CurrentTime);
    XSync(d.dpy, False);
    usleep(20'000);
    XTestFakeButtonEvent(d.dpy, 1, False, CurrentTime);
    XFlush(d.dpy);
    releasedAt = nowMs();
}

int start(char* marker, char** argv, bool play) {
    const Display d;
    const double t0 = nowMs();
    Child c = spawnWithStderr(argv);
    if (!c.waitFor(marker, 20'000)) fail(std::string("no \"") + marker + "\" from " + argv[0]);
    std::printf("%.2f", nowMs() - t0);
    if (play) {
        const ::Window launcher = d.waitFor(kLauncherTitle, 5'000);
        usleep(300'000);  // whatever the start still does is done
        int x = 0, y = 0;
        d.rootPosition(launcher, x, y);
        double released = 0;
        click(d, x + kPlayX, y + kPlayY, released);
        // The handheld, unmapped until PLAY, tells its own first paint the same way.
        if (!c.waitFor(marker, 10'000)) fail("no paint of the handheld after PLAY");
        std::printf(" %.2f", nowMs() - released);
    }
    std::printf("\n");
    c.stop();
    return 0;
}

bool intersects(const XRectangle& a, const bw::Rect& b) {
    return a.x < b.left + b.width && b.left < a.x + a.width && a.y < b.top + b.height &&
           b.top < a.y + a.height;
}

double percentile(std::vector<double> v, double p) {  // nearest rank
    std::sort(v.begin(), v.end());
    const auto rank = std::size_t(std::max(1.0, std::ceil(p * double(v.size()))));
    return v[rank - 1];
}

int keys(int count) {
    const Display d;
    const ::Window main = d.waitFor(kMainTitle, 5'000);
    XSetInputFocus(d.dpy, main, RevertToParent, CurrentTime);
    XDamageCreate(d.dpy, main, XDamageReportRawRectangles);
    XSync(d.dpy, False);
    d.drain(50);
    // The cat goes from the middle lane to the left one and back.
    const bw::Rect lanes[] = {bw::Info(bw::Seg::Im_Omino1).rect, bw::Info(bw::Seg::Im_Omino2).rect};
    const KeyCode left = XKeysymToKeycode(d.dpy, XK_Left),
                  right = XKeysymToKeycode(d.dpy, XK_Right);
    std::vector<double> delays;
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        const KeyCode key = i % 2 == 0 ? left : right;
        XTestFakeKeyEvent(d.dpy, key, True, CurrentTime);
        XFlush(d.dpy);
        const double pressed = nowMs();
        std::optional<double> seen;
        while (!seen) {
            const auto damage = d.nextDamage(pressed + 500 - nowMs());
            if (!damage) break;
            if (intersects(damage->area, lanes[0]) || intersects(damage->area, lanes[1]))
                seen = nowMs() - pressed;
        }
        XTestFakeKeyEvent(d.dpy, key, False, CurrentTime);
        XFlush(d.dpy);
        // Without a picture the controls were off (a miss or a hit ran): the cat stood still.
        if (seen)
            delays.push_back(*seen);
        else
            ++missed;
        d.drain(40 + (i * 7) % 40);  // an irregular rhythm, not locked to the game's ticks
    }
    if (delays.empty()) fail("the cat never moved");
    std::printf("%zu %d %.2f %.2f %.2f\n", delays.size(), missed, percentile(delays, 0.5),
                percentile(delays, 0.99), *std::max_element(delays.begin(), delays.end()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "cputime" && argc == 3) return cputime(argv[2]);
    if ((cmd == "start" || cmd == "start-play") && argc >= 4)
        return start(argv[2], argv + 3, cmd == "start-play");
    if (cmd == "keys" && argc == 3) return keys(std::atoi(argv[2]));
    std::fprintf(stderr,
                 "usage: xprobe cputime PID | start MARKER CMD... | start-play MARKER CMD... | "
                 "keys COUNT\n");
    return 2;
}
