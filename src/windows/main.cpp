// Brindlewick on Windows: the same core, launcher logic and settings as the other front
// ends, in native windows driven from one message loop.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/random.h"
#include "core/wall_clock.h"
#include "game/self_check.h"
#include "launcher/application.h"
#include "startup/command_line.h"
#include "startup/data_folder.h"
#include "windows/about_form.h"
#include "windows/form1.h"
#include "windows/monitor_dpi.h"
#include "windows/pictures.h"
#include "windows/registry_store.h"
#include "windows/splash_form.h"
#include "windows/text.h"
#include "windows/wave_sound_library.h"
#include "windows/win_driver.h"
#include "windows/xinput_pads.h"

namespace bw {

namespace {

// The program's parts, in the order the start-up creates them. Store errors are shown from
// the first read on, so the boundary's box comes before the windows.
struct Program {
    Program(PictureShelf& pictures, std::optional<int> asked, int scale)
        : random(wallClock.Now().MillisOfDay()),
          handheld({driver.scheduler(), random, wallClock, sound, store}) {
        driver.SetErrorShower([this](const char* message) {
            WinDriver::ModalLoop modal(driver);
            MessageBoxW(splash ? splash->BoxOwner() : nullptr, Widen(message).c_str(),
                        Widen(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
        });
        if (SelfCheckWanted()) driver.SetSelfCheck([this] { CheckInvariants(handheld); });
        form1 = std::make_unique<Form1>(handheld, driver, pictures, asked, scale);
        const DialogWindow::Scaling scaling{pictures, asked, scale};
        about = std::make_unique<AboutForm>(scaling, form1->Handle());
        splash = std::make_unique<SplashForm>(handheld, driver, *form1, *about, scaling);
        form1->SetPopupMenu([this](POINT at) { splash->OpenMenu(at); },
                            [this](WORD id) { splash->RunMenuCommand(id); });
        form1->SetLauncher([this] {
            ShowWindow(splash->Handle(), SW_SHOW);
            SetForegroundWindow(splash->Handle());
        });
        // Presses count while the handheld's window is the active one, as keys reach it.
        pads = std::make_unique<XInputPads>(
            handheld, driver, xinput, [this] { return GetForegroundWindow() == form1->Handle(); });
        form1->SetDeviceWatch([this](WPARAM event) { pads->OnDeviceChange(event); });
        pads->Start(form1->Handle());
    }

    // Debug builds check the machine state after every handler; others when asked to.
    static bool SelfCheckWanted() {
#ifdef NDEBUG
        wchar_t value[4] = {};
        return GetEnvironmentVariableW(L"BRINDLEWICK_SELF_CHECK", value, 4) == 1 &&
               value[0] == L'1';
#else
        return true;
#endif
    }

    WinDriver driver;
    SystemWallClock wallClock;
    SplitMixRandom random;
    WaveSoundLibrary sound;
    RegistrySettingsStore store;
    Handheld handheld;
    std::unique_ptr<Form1> form1;
    std::unique_ptr<AboutForm> about;
    std::unique_ptr<SplashForm> splash;
    XInputLibrary xinput;
    std::unique_ptr<XInputPads> pads;
};

// The arguments as UTF-8, the program's name first.
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return args;
}

// A windowed program has no console of its own: --help, --version and a wrong option are
// written to the console it was started from, when there is one.
void attachConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

// Answers --help, --version and a wrong option; nullopt when the program is to run.
std::optional<int> answerCommandLine(const std::variant<CommandLine, std::string>& parsed) {
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        attachConsole();
        std::fprintf(stderr, "%s\n%s", message->c_str(), UsageText().c_str());
        return kExitUsage;
    }
    switch (std::get<CommandLine>(parsed).request) {
        case CommandLine::Request::Help:
            attachConsole();
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case CommandLine::Request::Version:
            attachConsole();
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        case CommandLine::Request::Run: break;
    }
    return std::nullopt;
}

// The scale asked for: --scale, else BRINDLEWICK_SCALE; a bad variable is reported and
// counts as unset.
std::optional<int> askedScale(const CommandLine& options) {
    const ScaleChoice choice = ChooseScale(options, std::getenv("BRINDLEWICK_SCALE"));
    if (!choice.warning.empty()) {
        attachConsole();
        std::fprintf(stderr, "%s\n", choice.warning.c_str());
    }
    return choice.scale;
}

int run() {
    std::error_code noFolder;
    const auto parsed = ParseCommandLine(arguments(), std::filesystem::current_path(noFolder));
    if (const std::optional<int> status = answerCommandLine(parsed)) return *status;
    const std::optional<int> asked = askedScale(std::get<CommandLine>(parsed));
    EnterDataFolder();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // Every window starts on the primary monitor, at its scale.
    const int scale = ScaleOnMonitor(asked, MonitorDpi(nullptr));
    PictureShelf pictures;
    try {
        pictures.At(scale);
    } catch (const AssetError& e) {
        MessageBoxW(nullptr, Widen(e.what()).c_str(), Widen(kApplicationTitle).c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    auto program = std::make_unique<Program>(pictures, asked, scale);
    // Shown out of view, and so activated: its first activation brings up the launcher.
    HWND form1 = program->form1->Handle();
    ShowWindow(form1, SW_SHOW);
    HACCEL keys = program->splash->PM_Menu().Accelerators();
    // The menu's keys act while the main window has the keyboard.
    const int status = program->driver.Run([form1, keys](MSG& msg) {
        return msg.hwnd == form1 && TranslateAcceleratorW(form1, keys, &msg);
    });
    program.reset();
    CoUninitialize();
    return status;
}

}  // namespace

}  // namespace bw

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return bw::run();
}
