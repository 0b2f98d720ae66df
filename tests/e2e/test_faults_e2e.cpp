// What a desktop throws at the real program: a settings folder made read-only in the middle
// of a game, a settings file replaced by garbage, by binary data, by 100 MB or by a folder,
// a cut-off start jingle, a missing game-over sound, no audio device. Each case ends in the
// behaviour the program promises or in a message box, never in a crash or a hang, and
// every value already in the store survives.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "e2e/x11_driver.h"
#include "shell/file_settings_store.h"
#include "support/read_only_folder.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kAbsent = -99;
constexpr const char* kUnrelated = "\"Unrelated\"=\"kept\"";

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

int stored(const fs::path& file, const char* name) {
    FileSettingsStore store(file);
    store.Open("Software\\Quillmoss\\Brindlewick");
    return store.ReadInteger("", name, kAbsent);
}

// The values every case starts with, as the store writes them, and a line of no concern.
std::string values() {
    return SettingsWith(
               {{"SoundMode", 0}, {"FirstRun", 1}, {"HiScoreA", 120}, {"HiScoreB", 3400}}) +
           kUnrelated + "\n";
}

std::string junk(std::size_t size, bool binary) {
    std::mt19937 random(7);
    std::string s(size, ' ');
    for (char& c : s) {
        const int v = static_cast<int>(random() % (binary ? 256 : 96));
        c = binary ? static_cast<char>(v) : (v == 95 ? '\n' : static_cast<char>(' ' + v));
    }
    return s;
}

std::vector<std::string> visibleWindows(const std::string& title) {
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    std::istringstream ids(Run({"xdotool", "search", "--onlyvisible", "--name", pattern + "$"}));
    std::vector<std::string> found;
    for (std::string id; ids >> id;) found.push_back(id);
    return found;
}

// A message box: titled "Error" (sound), or with the handheld's title but not its size
// (the store's errors, as the toolkit shows them).
std::optional<std::string> messageBox() {
    if (const auto error = FindWindow("Error")) return error->id;
    for (const std::string& id : visibleWindows(kMainTitle))
        if (GeometryOf(id).size() != QSize(540, 358)) return id;
    return std::nullopt;
}

std::optional<std::string> waitForBox(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto box = messageBox()) return box;
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        Sleep(100ms);
    }
}

void dismiss(const std::string& box) {
    Focus(box);
    Key("Return");
    Sleep(300ms);
}

// Reset Hiscores from the handheld's right-click menu: past About, the readme and the two
// disabled entries.
void resetHiscores(const Window& handheld) {
    Focus(handheld.id);
    Click(handheld.geometry.topLeft() + QPoint(30, 300), 3);
    Sleep(500ms);
    for (int i = 0; i < 3; ++i) Key("Down");
    Key("Return");
    Sleep(500ms);
}

void startGameA(const Window& handheld) {
    const QPoint gameA = handheld.geometry.topLeft() + QPoint(417, 75);
    Click(gameA);  // the clock comes on
    Sleep(200ms);
    Click(gameA);
    Sleep(3500ms);  // the start sequence; the enemy is out
}

struct FaultCase {
    const char* name = {};
    // The settings file as the program finds it at its start.
    std::function<void(const fs::path& file)> settings = {};
    // Done to the working folder's SOUND before PLAY.
    std::function<void(const fs::path& sound)> sound = {};
    std::vector<test::EnvSetting> env = {};
    // PLAY ends in a message box; the sound one ends the program when dismissed.
    bool boxAtPlay = false;
    bool endsAtPlay = false;
    // With the handheld up and a game running.
    std::function<void(const Window& handheld, const fs::path& file)> inGame = {};
    // Values that read back afterwards, and what else must still be there.
    std::vector<std::pair<const char*, int>> kept = {};
    std::function<void(const fs::path& file)> alsoKept = {};
};
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<std::pair<const char*, int>> kAllKept{
    {"SoundMode", 0}, {"FirstRun", 1}, {"HiScoreA", 120}, {"HiScoreB", 3400}};

void readOnlyInGame(const Window& handheld, const fs::path& file) {
    const std::string before = readAll(file);
    {
        test::ReadOnlyFolder readOnly(file.parent_path());
        resetHiscores(handheld);
        const auto box = waitForBox(5s);
        ASSERT_TRUE(box) << "the store's error is shown";
        EXPECT_EQ(readAll(file), before) << "nothing written, nothing lost";
        dismiss(*box);
        EXPECT_FALSE(messageBox());
    }
    // Writable again: the reset goes through, and the program went on meanwhile.
    resetHiscores(handheld);
    EXPECT_FALSE(waitForBox(1s));
    EXPECT_EQ(stored(file, "HiScoreA"), 0);
    EXPECT_EQ(stored(file, "HiScoreB"), 0);
}

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsInTheBehaviourOrAMessageAndLosesNoValue) {
    const FaultCase& c = GetParam();
    Options o;
    o.withSound = true;
    o.makeSettings = c.settings ? c.settings : [](const fs::path& f) { writeAll(f, values()); };
    o.env = {{"BRINDLEWICK_SELF_CHECK", "1"}};
    o.env.insert(o.env.end(), c.env.begin(), c.env.end());
    Program program(o);
    const fs::path file = program.SettingsFile();
    if (c.sound) c.sound(program.WorkDir() / "SOUND");

    const auto launcher = WaitForWindow(kLauncherTitle, 60s);
    ASSERT_TRUE(launcher) << program.Stderr();
    EXPECT_FALSE(messageBox());
    // The stored mode is preselected; where it could not be read, the first entry.
    if (stored(file, "SoundMode") == kAbsent) {
        Click(launcher->geometry.topLeft() + QPoint(133 + 48, 277 + 10));
        Sleep(300ms);
        Key("Home");
        Key("Return");
        Sleep(300ms);
    }
    Click(launcher->geometry.topLeft() + QPoint(127, 325));

    if (c.boxAtPlay) {
        const auto box = waitForBox(30s);
        ASSERT_TRUE(box) << program.Stderr();
        dismiss(*box);
        if (c.endsAtPlay) {
            const auto code = program.WaitForExit(10s);
            ASSERT_TRUE(code) << "the program did not end";
            EXPECT_EQ(*code, 1) << "the sound folder's end is a failure\n" << program.Stderr();
        } else {
            EXPECT_TRUE(program.Running()) << program.Stderr();
            Focus(launcher->id);
            Key("Escape");
        }
    } else {
        std::optional<Window> handheld;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!handheld && std::chrono::steady_clock::now() < end) {
            if (auto w = FindWindow(kMainTitle); w && w->geometry.x() >= 0) handheld = w;
            Sleep(100ms);
        }
        ASSERT_TRUE(handheld) << program.Stderr();
        EXPECT_FALSE(messageBox());
        startGameA(*handheld);
        if (c.inGame) c.inGame(*handheld, file);
        Sleep(1s);
        EXPECT_FALSE(messageBox());
        ASSERT_TRUE(program.Running()) << program.Stderr();
        Focus(handheld->id);
        Key("Escape");
    }
    if (!c.endsAtPlay) {
        EXPECT_EQ(program.WaitForExit(30s), std::optional<int>(0)) << program.Stderr();
    }
    EXPECT_EQ(program.Stderr().find("self-check"), std::string::npos) << program.Stderr();

    for (const auto& [name, value] : c.kept) EXPECT_EQ(stored(file, name), value) << name;
    if (c.alsoKept) c.alsoKept(file);
}

// Checks that the settings file still holds `text` as it was.
std::function<void(const fs::path&)> contains(std::string text) {
    return [text](const fs::path& file) {
        EXPECT_NE(readAll(file).find(text), std::string::npos) << "the file lost other lines";
    };
}

// Half a WAV: its header promises more data than follows.
void cutOff(const fs::path& wav) {
    const auto size = fs::file_size(wav);
    fs::resize_file(wav, size / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fault,
    ::testing::Values(
        FaultCase{.name = "ReadOnlySettingsFolderMidGame",
                  .inGame = readOnlyInGame,
                  .kept = {{"SoundMode", 0}, {"FirstRun", 1}},
                  .alsoKept = contains(kUnrelated)},
        FaultCase{.name = "GarbageSettingsFile",
                  .settings =
                      [](const fs::path& f) {
                          writeAll(f, junk(4000, false) + "\n" + values() + junk(4000, false));
                      },
                  .kept = kAllKept,
                  .alsoKept = contains(junk(4000, false))},
        FaultCase{.name = "BinarySettingsFile",
                  .settings =
                      [](const fs::path& f) {
                          writeAll(f, junk(4000, true) + "\n" + values() + junk(4000, true));
                      },
                  .kept = kAllKept,
                  .alsoKept = contains(junk(4000, true))},
        FaultCase{
            .name = "HundredMegabyteSettingsFile",
            .settings = [](const fs::path& f) { writeAll(f, values() + junk(100 << 20, false)); },
            .kept = kAllKept,
            .alsoKept = contains(junk(1 << 20, false))},
        FaultCase{.name = "FolderForTheSettingsFile",
                  .settings =
                      [](const fs::path& f) {
                          fs::create_directories(f);
                          writeAll(f / "inside", "kept");
                      },
                  .boxAtPlay = true,
                  .alsoKept = [](const fs::path& f) { EXPECT_EQ(readAll(f / "inside"), "kept"); }},
        // A cut-off first sample is a sound folder not properly installed.
        FaultCase{.name = "StartJingleCutOff",
                  .sound = [](const fs::path& d) { cutOff(d / "Start.wav"); },
                  .boxAtPlay = true,
                  .endsAtPlay = true,
                  .kept = {{"SoundMode", -1}, {"FirstRun", 1}, {"HiScoreA", 120}, {"HiScoreB", 3400}}},
        FaultCase{.name = "GameOverSoundMissing",
                  .sound = [](const fs::path& d) { fs::remove(d / "Over.wav"); },
                  .kept = kAllKept},
        FaultCase{.name = "NoAudioDevice",
                  .env = {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:99"}},
                  .kept = kAllKept}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::e2e
