// The installed program as a user starts it: a copy of the installed tree moved elsewhere,
// started from an empty folder, and the installed entry started as a desktop launcher
// would. Each test installs the build into a temporary prefix first.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "e2e/x11_driver.h"

namespace bw::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The build installed into a fresh prefix; its manifest goes to the build folder under
// the component's own name, so the user's install_manifest.txt stays as it was.
struct InstalledTree {
    test::TempDir dir;
    fs::path prefix = dir.path() / "prefix";
    InstalledTree() {
        int rc = -1;
        const std::string out = Run({"cmake", "--install", BW_BUILD_DIR, "--prefix",
                                     prefix.string(), "--component", "Unspecified"},
                                    &rc);
        if (rc != 0) throw std::runtime_error("install failed: " + out);
    }
    fs::path dataFolder() const { return prefix / "share" / "brindlewick"; }
    fs::path desktopEntry() const {
        return prefix / "share" / "applications" / "org.quillmoss.Brindlewick.desktop";
    }
};

const std::string kWindowsMM = SettingsWith({{"SoundMode", 0}, {"FirstRun", 1}});

std::map<std::string, std::string> desktopEntryKeys(const fs::path& file) {
    std::ifstream in(file);
    std::map<std::string, std::string> keys;
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos && line[0] != '[')
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    return keys;
}

// The loudest 16-bit sample SDL's disk driver wrote.
int peakOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    int peak = 0;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

void pressGameA(const Window& handheld) {
    MouseMove(handheld.geometry.topLeft() + QPoint(417, 75));
    MouseDown();
    Sleep(150ms);
    MouseUp();
}

TEST(InstalledEndToEnd, ACopiedTreeStartedFromAnEmptyFolderFindsItsSounds) {
    InstalledTree installed;
    test::TempDir elsewhere;
    const fs::path copy = elsewhere.path() / "moved";
    fs::copy(installed.prefix, copy, fs::copy_options::recursive);
    fs::remove_all(installed.prefix);  // nothing of the first place is left to find
    const fs::path empty = elsewhere.path() / "empty";
    const fs::path mix = elsewhere.path() / "mix.raw";

    Options o;
    o.program = copy / "bin" / "brindlewick";
    o.workDir = empty;
    o.settings = kWindowsMM;
    o.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", mix.string()}};
    Program program(o);
    const Window handheld = program.PlayThroughLauncher();
    EXPECT_FALSE(FindWindow("Error")) << "the sound folder was found";
    EXPECT_TRUE(fs::is_empty(empty)) << "nothing is written into the starting folder";

    // The first press turns the clock on, the second starts a game with its jingle.
    pressGameA(handheld);
    Sleep(600ms);
    const int before = peakOf(mix);
    pressGameA(handheld);
    Sleep(1500ms);
    EXPECT_EQ(before, 0) << "silence until the game starts";
    EXPECT_GT(peakOf(mix), 1000) << "the start jingle reached the sound device";
    EXPECT_TRUE(program.Running());
}

TEST(InstalledEndToEnd, ACutOffStartSoundInTheDataFolderEndsWithTheBoxAndStatusOne) {
    InstalledTree installed;
    const fs::path start = installed.dataFolder() / "SOUND" / "Start.wav";
    fs::resize_file(start, fs::file_size(start) / 2);
    test::TempDir empty;
    Options o;
    o.program = installed.prefix / "bin" / "brindlewick";
    o.workDir = empty.path();
    o.settings = kWindowsMM;
    Program program(o);
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    Click(launcher->geometry.topLeft() + QPoint(95 + 32, 313 + 12));
    const auto box = WaitForWindow("Error");
    ASSERT_TRUE(box) << "the missing-sound box";
    Focus(box->id);
    Key("Return");
    EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(1));
    EXPECT_NE(program.SettingsText().find("\"SoundMode\"=\"-1\""), std::string::npos)
        << program.SettingsText();
}

TEST(InstalledEndToEnd, TheDesktopEntryStartsTheProgramInItsDataFolder) {
    InstalledTree installed;
    const auto keys = desktopEntryKeys(installed.desktopEntry());
    ASSERT_TRUE(keys.count("Exec") && keys.count("Path"));
    EXPECT_EQ(fs::path(keys.at("Path")), installed.dataFolder());
    // Exec names the program as a launcher looks it up: on the PATH, here the prefix's bin.
    std::istringstream exec(keys.at("Exec"));
    std::string command, rest;
    exec >> command;
    EXPECT_FALSE(exec >> rest) << "no arguments or field codes: " << rest;
    const fs::path bin = installed.prefix / "bin";
    ASSERT_TRUE(fs::exists(bin / command)) << command;

    Options o;
    o.program = bin / command;
    o.workDir = keys.at("Path");
    o.settings = kWindowsMM;
    Program program(o);
    const auto launcher = WaitForWindow(kLauncherTitle);
    ASSERT_TRUE(launcher);
    const std::string launcherClass = PropertyOf(launcher->id, "WM_CLASS");
    const Window handheld = program.PlayThroughLauncher();
    EXPECT_FALSE(FindWindow("Error")) << "the sound folder was found";
    EXPECT_TRUE(program.Running());
    // Docks and panels group the windows under the entry by the class part of WM_CLASS.
    ASSERT_TRUE(keys.count("StartupWMClass"));
    for (const std::string& wmClass : {launcherClass, PropertyOf(handheld.id, "WM_CLASS")})
        EXPECT_EQ(wmClass, "\"" + command + "\", \"" + keys.at("StartupWMClass") + "\"");
}

}  // namespace
}  // namespace bw::e2e
