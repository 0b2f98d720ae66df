// The real program killed with SIGKILL at a random moment while it writes its settings:
// at PLAY ("SoundMode", then "FirstRun") or at Reset Hiscores ("HiScoreA", then
// "HiScoreB"). Afterwards the file is exactly what the writes that finished made of it:
// still valid, each value old or new, every other line kept. The settings file carries
// twenty thousand unrelated lines, so that each write lasts long enough to be hit.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "e2e/x11_driver.h"
#include "shell/file_settings_store.h"
#include "store/reg_text.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick";
constexpr int kRuns = 300;

std::string initialSettings() {
    std::string s = SettingsWith({{"SoundMode", 0}, {"HiScoreA", 120}, {"HiScoreB", 3400}});
    for (int i = 0; i < 10000; ++i) s += "\"Other" + std::to_string(i) + "\"=\"unrelated\"\n";
    s += "\n[HKEY_CURRENT_USER\\Software\\Quillmoss\\Other]\n";
    for (int i = 0; i < 10000; ++i) s += "\"Line" + std::to_string(i) + "\"=dword:00000001\n";
    return s;
}

// The file after each write in turn: nothing yet, then SoundMode, FirstRun, HiScoreA and
// HiScoreB written.
std::vector<std::string> statesOfTheFile() {
    std::vector<std::string> states{initialSettings()};
    for (const auto& [name, value] : {std::pair{"SoundMode", "2"}, std::pair{"FirstRun", "1"},
                                      std::pair{"HiScoreA", "0"}, std::pair{"HiScoreB", "0"}})
        states.push_back(SetRegValue(states.back(), kKey, name, value));
    return states;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits up to `timeout` for `name` to be created in the folder that `watch` watches.
bool waitForCreation(int watch, const std::string& name, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::read(watch, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->len && name == e->name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

class Kill : public ::testing::TestWithParam<int> {};

// Even runs are killed during PLAY's writes, odd ones during the reset's: at a moment
// drawn from the run's number, counted from the first write's new file.
TEST_P(Kill, LeavesTheSettingsAsTheFinishedWritesMadeThem) {
    static const std::vector<std::string> states = statesOfTheFile();
    const int run = GetParam();
    const bool atReset = run % 2 == 1;
    std::mt19937 random(static_cast<unsigned>(run));
    const auto delay =
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random));

    Options o;
    o.settings = atReset ? states[2] : states[0];
    Program program(o);
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    std::function<void()> trigger;
    if (atReset) {
        const Window handheld = program.PlayThroughLauncher();
        Focus(handheld.id);
        Click(handheld.geometry.topLeft() + QPoint(30, 300), 3);
        Sleep(400ms);
        for (int i = 0; i < 3; ++i) Key("Down");  // past About, the readme and two disabled
        trigger = [] { Key("Return"); };          // Reset Hiscores
    } else {
        Click(launcher->geometry.topLeft() + QPoint(133 + 48, 277 + 10));
        Sleep(300ms);
        Key("End");  // "(no sound)"
        Key("Return");
        Sleep(200ms);
        trigger = [&] { Click(launcher->geometry.topLeft() + QPoint(127, 325)); };  // PLAY
    }
    const fs::path file = program.SettingsFile();
    fs::path tmp = file;
    tmp += ".tmp";
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.parent_path().c_str(), IN_CREATE), 0);
    std::thread input(trigger);
    const bool writing = waitForCreation(watch, tmp.filename().string(), 5s);
    std::this_thread::sleep_for(delay);
    ::close(watch);
    const bool running = program.Running();
    ::kill(program.Pid(), SIGKILL);
    input.join();
    ASSERT_TRUE(writing) << "no write began\n" << program.Stderr();
    ASSERT_TRUE(running) << program.Stderr();
    ASSERT_EQ(program.WaitForExit(5s), std::optional<int>(128 + SIGKILL));

    const std::string text = readAll(program.SettingsFile());
    const auto state = std::find(states.begin(), states.end(), text);
    ASSERT_NE(state, states.end()) << "the file is none of the states that whole writes leave";
    const long writes = state - states.begin() - (atReset ? 2 : 0);
    EXPECT_GE(writes, 0);
    EXPECT_LE(writes, 2);
    std::printf("kill run %d: %s, %lld us into the writes, %ld of 2 done%s\n", run,
                atReset ? "reset" : "play", static_cast<long long>(delay.count()), writes,
                fs::exists(tmp) ? ", a new file left half-made" : "");

    // The next run's store reads and writes the file as usual.
    FileSettingsStore store(program.SettingsFile());
    store.Open("Software\\Quillmoss\\Brindlewick");
    store.WriteInteger("", "HiScoreB", 10);
    EXPECT_EQ(store.ReadInteger("", "HiscoreB", -1), 10);
    EXPECT_EQ(readAll(program.SettingsFile()), SetRegValue(text, kKey, "HiScoreB", "10"));
}

INSTANTIATE_TEST_SUITE_P(Runs, Kill, ::testing::Range(0, kRuns));

}  // namespace
}  // namespace bw::e2e
