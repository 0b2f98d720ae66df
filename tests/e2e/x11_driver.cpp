/*
 * Works windows, pointer and keys through short-lived tool processes: each call builds an argument
 * list, Run starts it with spawn and collects its output, and the caller parses that text. Program
 * starts its long-lived process with the same spawn, but with a changed environment, a working
 * folder and a file for its errors. Its exit status can be collected from the system once only, so
 * Running stores it, and WaitForExit and the destructor go by what Running finds. An input call
 * returns when its tool has ended, which does not mean that the program has handled the event.
 */
#include "e2e/x11_driver.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bw::e2e {

namespace fs = std::filesystem;

namespace {

// Starts argv[0], looked up in PATH, and returns its process id, which the caller must wait for. A
// negative descriptor leaves that stream as the parent's, and an empty cwd keeps the parent's
// folder.
int spawn(const std::vector<std::string>& argv, std::vector<std::string> envStore, int outFd,
          const fs::path& cwd, int errFd = -1) {
    // These arrays only point into argv and envStore, which therefore have to stay unchanged until
    // posix_spawnp has returned; both end with the null that exec needs.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&fa, outFd, STDOUT_FILENO);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&fa, errFd, STDERR_FILENO);
    // The folder changes in the child alone, before the exec, so the test process stays where it
    // is.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = -1;
    // The error comes back as the return value, not in errno.
    const int err = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    if (err != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

std::vector<std::string> xdo(std::initializer_list<std::string> args) {
    std::vector<std::string> v{"xdotool"};
    v.insert(v.end(), args);
    return v;
}

}  // namespace

std::string Run(const std::vector<std::string>& argv, int* rc) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const int pid = spawn(argv, test::CurrentEnvironment(), fds[1], {});
    // The parent's copy of the write end has to go first, or the read loop would never see the end
    // of the output.
    close(fds[1]);
    std::string out;
    std::array<char, 4096> buf;
    ssize_t n;
    while ((n = read(fds[0], buf.data(), buf.size())) > 0) out.append(buf.data(), static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading: a child that prints more than the pipe holds would block, and
    // the two would wait for each other.
    waitpid(pid, &status, 0);
    // An exit code is 0 to 255; -1 tells of an end by a signal.
    if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

void Sleep(std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }

// Reads lines such as "WIDTH=510"; a value that is not printed stays 0, so a window that is gone
// gives an empty rectangle.
QRect GeometryOf(const std::string& id) {
    std::istringstream in(Run(xdo({"getwindowgeometry", "--shell", id})));
    int x = 0, y = 0, w = 0, h = 0;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq);
        const int v = std::stoi(line.substr(eq + 1));
        if (k == "X") x = v;
        if (k == "Y") y = v;
        if (k == "WIDTH") w = v;
        if (k == "HEIGHT") h = v;
    }
    return {x, y, w, h};
}

std::string PropertyOf(const std::string& id, const std::string& name) {
    const std::string line = Run({"xprop", "-id", id, name});
    const auto eq = line.find(" = ");
    // The colon form also fits "NAME:  not found.", which is why that text is excluded below.
    const auto colon = line.find(": ");  // "NAME(WINDOW): window id # 0x..."
    std::string value;
    if (eq != std::string::npos)
        value = line.substr(eq + 3);
    else if (colon != std::string::npos && line.find("not found") == std::string::npos)
        value = line.substr(colon + 2);
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

std::string TransientFor(const std::string& id) {
    const std::string value = PropertyOf(id, "WM_TRANSIENT_FOR");
    const auto hex = value.find("0x");
    if (hex == std::string::npos) return {};
    // xprop prints hexadecimal and xdotool decimal: "window id # 0x1c00007" becomes "29360135",
    // which can be compared with Window::id.
    return std::to_string(std::stoul(value.substr(hex), nullptr, 16));
}

// xdotool matches names as regular expressions; a title is matched as it is written.
std::string exactPattern(const std::string& title) {
    // The anchors keep a longer title from matching. "About Brindlewick..." becomes "^About
    // Brindlewick\.\.\.$"; unescaped, the brackets in the main title would form a group and match
    // nothing.
    std::string p = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) p += '\\';
        p += c;
    }
    return p + "$";
}

std::optional<Window> FindWindow(const std::string& title) {
    int rc = 0;
    const std::string out = Run(xdo({"search", "--onlyvisible", "--name", exactPattern(title)}), &rc);
    std::istringstream in(out);
    std::string id;
    // When several windows match, the first one listed is taken.
    if (rc != 0 || !(in >> id)) return std::nullopt;
    return Window{id, GeometryOf(id)};
}

std::optional<Window> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The time is checked before each look, so a timeout of zero finds nothing even when the
    // window is there.
    while (std::chrono::steady_clock::now() < end) {
        if (auto w = FindWindow(title)) return w;
        Sleep(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

QImage Screenshot() {
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's picture.
    const fs::path file = fs::temp_directory_path() / ("bw-shot-" + std::to_string(getpid()) + ".png");
    Run({"/usr/bin/import", "-window", "root", file.string()});
    QImage image(QString::fromStdString(file.string()));
    fs::remove(file);
    return image.convertToFormat(QImage::Format_RGB32);
}

void MouseMove(QPoint p) {
    // --sync waits for the pointer to move, which never comes (15 s) when it is there already.
    std::istringstream at(Run(xdo({"getmouselocation", "--shell"})));
    QPoint now;
    for (std::string line; std::getline(at, line);) {
        if (line.rfind("X=", 0) == 0) now.setX(std::stoi(line.substr(2)));
        if (line.rfind("Y=", 0) == 0) now.setY(std::stoi(line.substr(2)));
    }
    if (now == p) return;
    Run(xdo({"mousemove", "--sync", std::to_string(p.x()), std::to_string(p.y())}));
}
void MouseDown(int button) { Run(xdo({"mousedown", std::to_string(button)})); }
void MouseUp(int button) { Run(xdo({"mouseup", std::to_string(button)})); }
void Click(QPoint p, int button) {
    MouseMove(p);
    Run(xdo({"click", std::to_string(button)}));
}

// Without a window the key goes to whichever window has the focus; with one, xdotool sends the
// event to that window directly.
static void key(const char* verb, const std::string& k, const std::string& window) {
    if (window.empty())
        Run(xdo({verb, k}));
    else
        Run(xdo({verb, "--window", window, k}));
}
void KeyDown(const std::string& k, const std::string& w) { key("keydown", k, w); }
void KeyUp(const std::string& k, const std::string& w) { key("keyup", k, w); }
void Key(const std::string& k, const std::string& w) { key("key", k, w); }
void Focus(const std::string& id) { Run(xdo({"windowfocus", "--sync", id})); }

std::string SettingsWith(const std::vector<std::pair<std::string, int>>& values) {
    std::string s = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\n";
    // Numbers are written as quoted strings: {"SoundMode", 1} gives "SoundMode"="1".
    for (const auto& [k, v] : values) s += "\"" + k + "\"=\"" + std::to_string(v) + "\"\n";
    return s;
}

Program::Program(const Options& o) : home_(dir_.path() / "session") {
    work_ = o.workDir.empty() ? dir_.path() / "work" : o.workDir;
    fs::create_directories(work_);
    std::vector<test::EnvSetting> settings = test::PrivateSessionSettings(home_);
    settings.push_back({"QT_QPA_PLATFORM", "xcb"});
    settings.push_back({"SDL_AUDIODRIVER", "dummy"});
    if (!o.assets.empty()) settings.push_back({"BRINDLEWICK_ASSETS", o.assets.string()});
    for (const test::EnvSetting& e : o.env) {  // the test's own replace the driver's
        // Removing the old entry first leaves one setting for each name the test gives; if it
        // gives a name twice, the later one counts.
        std::erase_if(settings, [&](const test::EnvSetting& s) { return s.name == e.name; });
        settings.push_back(e);
    }
    const std::vector<std::string> env =
        test::ApplyEnvironment(test::CurrentEnvironment(), settings);
    // Checked on the final environment, the test's own settings included, before a settings file
    // is written or the program starts.
    test::RequireInside(dir_.path(), test::SettingsFileUnder(env));
    const fs::path data = BW_DATA_DIR;
    // A folder given by the test gets no copies, so withSound has no effect on it.
    if (o.workDir.empty()) {
        if (o.withSound) fs::copy(data / "SOUND", work_ / "SOUND", fs::copy_options::recursive);
        for (const char* doc : {"readme.txt", "whatsnew.txt"}) fs::copy_file(data / doc, work_ / doc);
    }
    if (!o.settings.empty() || o.makeSettings) {
        fs::create_directories(SettingsFile().parent_path());
        if (o.makeSettings)
            o.makeSettings(SettingsFile());
        else
            std::ofstream(SettingsFile()) << o.settings;
    }
    const int err = ::open((dir_.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{o.program.empty() ? std::string(BW_PROGRAM) : o.program.string()};
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    pid_ = spawn(argv, env, -1, work_, err);
    // The child holds its own duplicate, so the parent's descriptor is no longer needed.
    close(err);
}

Program::~Program() {
    // Once Running has collected the exit, the id may belong to another process and must not be
    // signalled. The wait after the kill makes sure the program is gone before the members, its
    // temporary folder among them, are destroyed.
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Program::Running() {
    if (exit_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // An end by a signal is reported as a shell does: signal 11 gives 139.
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

std::optional<int> Program::WaitForExit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The program is looked at before the clock, so even a zero timeout reports one that has
    // already ended.
    while (Running()) {
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        Sleep(std::chrono::milliseconds(20));
    }
    return exit_;
}

fs::path Program::SettingsFile() const { return home_.config / "Quillmoss" / "Brindlewick.reg"; }

std::string Program::SettingsText() const {
    std::ifstream in(SettingsFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Program::Stderr() const {
    std::ifstream in(dir_.path() / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Window Program::PlayThroughLauncher() {
    const auto launcher = WaitForWindow(kLauncherTitle);
    if (!launcher) throw std::runtime_error("the launcher did not show");
    // The launcher is 255 pixels wide at scale 1. A width of 510 gives scale 2, and the click
    // lands at (127, 325) * 2 = (254, 650) from its top left corner.
    const int scale = launcher->geometry.width() / 255;  // as the program was started
    Click(launcher->geometry.topLeft() + QPoint(95 + 32, 313 + 12) * scale);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // The window can exist while its left edge is still left of the screen; it counts only
        // from x = 0 on.
        if (auto w = FindWindow(kMainTitle); w && w->geometry.x() >= 0) return *w;
        Sleep(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the handheld did not come into view");
}

}  // namespace bw::e2e
