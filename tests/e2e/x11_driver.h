#pragma once
// Drives the real program on an X server (started by with_xvfb.sh): starts it in a
// private working folder with a private home and session, and works the pointer and the
// keyboard with xdotool, screenshots with ImageMagick's import.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/private_home.h"
#include "support/temp_dir.h"

namespace bw::e2e {

// Runs a command line (no shell), returns what it printed; the exit code in `rc`.
std::string Run(const std::vector<std::string>& argv, int* rc = nullptr);
void Sleep(std::chrono::milliseconds ms);

struct Window {
    std::string id;
    QRect geometry;  // client area in root coordinates
};

std::optional<Window> FindWindow(const std::string& title);
// Waits for a window of that title to be mapped, up to `timeout`.
std::optional<Window> WaitForWindow(const std::string& title,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
QRect GeometryOf(const std::string& id);
// A window property as xprop prints it after "NAME(TYPE) = " ("\"brindlewick\", ..."); empty
// when the window has none.
std::string PropertyOf(const std::string& id, const std::string& name);
// The window named by a window's WM_TRANSIENT_FOR, as xdotool numbers windows; empty: none.
std::string TransientFor(const std::string& id);
QImage Screenshot();

void MouseMove(QPoint p);
void MouseDown(int button = 1);
void MouseUp(int button = 1);
void Click(QPoint p, int button = 1);
void KeyDown(const std::string& key, const std::string& window = {});
void KeyUp(const std::string& key, const std::string& window = {});
void Key(const std::string& key, const std::string& window = {});
void Focus(const std::string& id);

struct Options {
    bool withSound = false;        // copy data/SOUND into the working folder
    std::string settings;          // initial settings file text; empty: no file
    std::filesystem::path assets;  // empty: the build's own
    std::vector<std::string> args;      // after the program's name
    std::vector<test::EnvSetting> env;  // over the driver's own settings
    // Makes the settings file (given its path, its folder there) in place of `settings`.
    std::function<void(const std::filesystem::path&)> makeSettings;
    std::filesystem::path program;  // empty: the build's own
    // The folder to start in, used as it is; empty: a private folder holding the documents
    // (and the sound folder when withSound is set).
    std::filesystem::path workDir;
};

class Program {
public:
    explicit Program(const Options& options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Running();
    int Pid() const { return pid_; }
    // Waits for the program to end; its exit code, or nullopt after `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    std::filesystem::path SettingsFile() const;
    std::string SettingsText() const;
    std::string Stderr() const;
    const std::filesystem::path& WorkDir() const { return work_; }

    // Presses PLAY in the launcher (sound mode already chosen by the settings) and
    // waits for the handheld to come into view.
    Window PlayThroughLauncher();

private:
    test::TempDir dir_;
    test::PrivateHome home_;
    std::filesystem::path work_;
    int pid_ = -1;
    std::optional<int> exit_;
};

// Settings text with the given values, as the store writes it.
std::string SettingsWith(const std::vector<std::pair<std::string, int>>& values);

inline constexpr const char* kMainTitle = "Brindlewick (Orvane) Simulator";
inline constexpr const char* kLauncherTitle = "About Brindlewick...";

}  // namespace bw::e2e
