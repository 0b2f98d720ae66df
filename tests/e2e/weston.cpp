/*
 * Runs a Weston compositor as a child process for as long as a Weston object lives, takes
 * screenshots from it and searches images for a given picture. The constructor spawns the
 * compositor and returns once its socket exists; Screenshot then runs a short-lived client against
 * that same socket and reads the file it leaves behind. Both children go through one spawn helper,
 * which sets their environment, working folder and output. The picture search works on plain
 * images, so it serves X11 screenshots as well.
 */
#include "e2e/weston.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QRegion>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bw::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Starts a program with this process's environment, the given settings applied.
int start(const std::vector<std::string>& argv, const std::vector<test::EnvSetting>& settings,
          const fs::path& cwd) {
    // The pointer arrays below point into these strings, so envStore and argv must stay alive and
    // unchanged until the spawn call returns.
    std::vector<std::string> envStore =
        test::ApplyEnvironment(test::CurrentEnvironment(), settings);
    std::vector<char*> env, args;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // File actions run in the order they are added: the child is already in cwd when stderr.txt is
    // opened, so cwd must be absolute for that path to resolve.
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, (cwd / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    if (err != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// The process id separates test programs running at once, the counter separates compositors within
// one: the second in process 4120 is bw-e2e-4120-2.
std::string uniqueName() {
    static std::atomic<int> count{0};
    return "bw-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

}  // namespace

// home_ is built from dir_, so the class has to declare dir_ before it.
Weston::Weston(Backend backend, QSize output)
    : home_(dir_.path() / "session"), name_(uniqueName()) {
    std::vector<std::string> argv{
        "weston",
        backend == Backend::Headless ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--use-pixman",
        "--debug",
        "--no-config",
        "--socket=" + name_,
        "--width=" + std::to_string(output.width()),
        "--height=" + std::to_string(output.height())};
    // Weston and the clients it starts (its panel) live in the private folder only.
    pid_ = start(argv, test::PrivateSessionSettings(home_), dir_.path());
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(Socket())) {
        if (std::chrono::steady_clock::now() > end)
            throw std::runtime_error("weston did not start");
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(700ms);  // its panel and background come up
}

Weston::~Weston() {
    // Waiting after the signal reaps the child and keeps the members, destroyed after this body,
    // in place until it has exited.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

QImage Weston::Screenshot() const {
    const fs::path shots = dir_.path() / "shots";
    // Emptied first, so a PNG found below can only come from this shot.
    fs::remove_all(shots);
    fs::create_directories(shots);
    const int pid = start({"weston-screenshooter"}, {{"WAYLAND_DISPLAY", Socket()}}, shots);
    // The exit status is not looked at; a failed run shows as a missing PNG and ends in the throw.
    waitpid(pid, nullptr, 0);
    // The client's stderr.txt lands in this folder too, hence the check of the extension.
    for (const auto& f : fs::directory_iterator(shots))
        if (f.path().extension() == ".png")
            return QImage(QString::fromStdString(f.path().string()))
                .convertToFormat(QImage::Format_RGB32);
    throw std::runtime_error("weston-screenshooter wrote nothing");
}

// Gives the first match in reading order, or nothing when the picture is larger than the screen.
// The shape must lie within the picture, and an empty one matches at once. The tolerance holds per
// colour channel: at 2, 100 and 102 are the same, 100 and 103 are not.
std::optional<QPoint> FindPicture(const QImage& screen, const QImage& picture, const QRegion& shape,
                                  int tolerance) {
    const QImage pic = picture.convertToFormat(QImage::Format_RGB32);
    const auto same = [tolerance](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance &&
               std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    // A few points spread over the picture rule most places out at once.
    std::vector<QPoint> samples;
    // Up to 49 points on an inner grid, those outside the shape dropped; a 540 by 358 picture has
    // its first at (67, 44).
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) {
            const QPoint p(pic.width() * x / 8, pic.height() * y / 8);
            if (shape.contains(p)) samples.push_back(p);
        }
    for (int y = 0; y + pic.height() <= screen.height(); ++y)
        for (int x = 0; x + pic.width() <= screen.width(); ++x) {
            const QPoint o(x, y);
            bool all = true;
            for (const QPoint& s : samples)
                if (!same(screen.pixel(o + s), pic.pixel(s))) {
                    all = false;
                    break;
                }
            if (!all) continue;
            int differing = 0;
            // QRect's right and bottom are inclusive, hence <= in both loops.
            for (const QRect& r : shape)
                for (int v = r.top(); v <= r.bottom(); ++v)
                    for (int u = r.left(); u <= r.right(); ++u)
                        differing += !same(screen.pixel(o + QPoint(u, v)), pic.pixel(u, v));
            if (differing == 0) return o;
        }
    return std::nullopt;
}

}  // namespace bw::e2e
