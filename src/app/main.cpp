// Brindlewick: the handheld on the desktop.
#include <malloc.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "startup/command_line.h"
#include "startup/data_folder.h"
#include "app/first_paint.h"
#include "app/form1.h"
#include "app/pictures.h"
#include "app/qt_driver.h"
#include "startup/scale.h"
#include "app/x11_keyboard.h"
#include "core/random.h"
#include "core/wall_clock.h"
#include "game/self_check.h"
#include "shell/about_form.h"
#include "launcher/application.h"
#include "shell/file_settings_store.h"
#include "shell/game_controllers.h"
#include "shell/sdl_sound_library.h"
#include "shell/splash_form.h"
#include "shell/title_bar.h"

namespace {

// The window icon, in the sizes a taskbar or switcher draws at `scale`; the largest files
// serve the installed desktop icon. Each is read as PNG and nothing else: left to guess,
// the toolkit would load every image plugin it has to ask whether it knows the file.
QIcon applicationIcon(const QDir& assets, int scale) {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        if (size > 128 * scale) break;
        QImageReader png(assets.filePath(QStringLiteral("icons/brindlewick-%1.png").arg(size)), "png");
        png.setAutoDetectImageFormat(false);
        const QImage image = png.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The caller's own value of an environment variable; none when unset.
using CallersVariable = std::pair<const char*, std::optional<QByteArray>>;

// Every window is drawn at a whole-number scale: the one asked for exactly, whatever the
// desktop's own factor, else the desktop's factor rounded (1.5 gives 2), and a factor
// the caller set rounded too. The toolkit reads these only as it starts; the caller's own
// values are returned for giving back afterwards.
std::vector<CallersVariable> requestScale(std::optional<int> scale) {
    std::vector<CallersVariable> callers;
    for (const char* name : {"QT_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"})
        callers.emplace_back(name, qEnvironmentVariableIsSet(name)
                                       ? std::optional<QByteArray>(qgetenv(name))
                                       : std::nullopt);
    const std::optional<QByteArray>& callersFactor = callers.front().second;
    const bw::ToolkitScale toolkit =
        bw::ToolkitScaleFor(scale, callersFactor ? callersFactor->constData() : nullptr);
    if (toolkit.scaleFactor) qputenv("QT_SCALE_FACTOR", toolkit.scaleFactor->c_str());
    if (toolkit.highDpiScaling)
        qputenv("QT_ENABLE_HIGHDPI_SCALING", toolkit.highDpiScaling->c_str());
    if (!scale)
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::Round);
    return callers;
}

// The editor or browser that a document or a link opens inherits this environment: it
// gets the caller's own scale variables back, not the program's.
void giveBack(const std::vector<CallersVariable>& callers) {
    for (const auto& [name, value] : callers) value ? qputenv(name, *value) : qunsetenv(name);
}

// The pictures are drawn for the scale of the screen the handheld comes to at PLAY.
int pictureScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return bw::WholeScale(screen ? screen->devicePixelRatio() : 1.0);
}

// Debug builds check the machine state after every handler; others when asked to.
bool SelfCheckWanted() {
#ifdef NDEBUG
    return qEnvironmentVariableIntValue("BRINDLEWICK_SELF_CHECK") == 1;
#else
    return true;
#endif
}

// Answers --help, --version and a wrong option; nullopt when the program is to run.
std::optional<int> answerCommandLine(const std::variant<bw::CommandLine, std::string>& parsed) {
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "%s\n%s", message->c_str(), bw::UsageText().c_str());
        return bw::kExitUsage;
    }
    switch (std::get<bw::CommandLine>(parsed).request) {
        case bw::CommandLine::Request::Help: std::fputs(bw::UsageText().c_str(), stdout); return 0;
        case bw::CommandLine::Request::Version: std::fputs(bw::VersionText().c_str(), stdout); return 0;
        case bw::CommandLine::Request::Run: break;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // Big short-lived buffers (the toolkit's clip spans for a repaint of many segments reach
    // a megabyte) go back to the system when freed. Left to itself, the allocator raises its
    // threshold after the first such buffer and keeps the later ones in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // One arena for all threads: the audio thread, the X and D-Bus readers allocate little,
    // and an arena of their own would hold tens of kilobytes each.
    mallopt(M_ARENA_MAX, 1);
    std::error_code noFolder;
    const std::filesystem::path startFolder = std::filesystem::current_path(noFolder);
    const auto parsed = bw::ParseCommandLine({argv, argv + argc}, startFolder);
    if (const std::optional<int> status = answerCommandLine(parsed)) return *status;
    const bw::CommandLine& options = std::get<bw::CommandLine>(parsed);
    if (const char* assets = std::getenv("BRINDLEWICK_ASSETS"))
        qputenv("BRINDLEWICK_ASSETS", bw::FromStartFolder(startFolder, assets).c_str());
    bw::EnterDataFolder();
    const bw::ScaleChoice choice = bw::ChooseScale(options, std::getenv("BRINDLEWICK_SCALE"));
    if (!choice.warning.empty()) std::fprintf(stderr, "%s\n", choice.warning.c_str());
    const std::vector<CallersVariable> callers = requestScale(choice.scale);
    std::vector<char*> toolkitArgv{argv[0]};
    for (const std::string& arg : options.toolkitArguments)
        toolkitArgv.push_back(const_cast<char*>(arg.c_str()));
    int toolkitArgc = static_cast<int>(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    QApplication app(toolkitArgc, toolkitArgv.data());
    giveBack(callers);
    QApplication::setApplicationName(QStringLiteral("brindlewick"));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmoss.Brindlewick"));
    QApplication::setQuitOnLastWindowClosed(false);
    bw::AskForDetectableAutoRepeat();
    const QString title = QString::fromUtf8(bw::kApplicationTitle);

    const QDir assets = bw::AssetDir();
    bw::Pictures pictures;
    QRegion shape;
    try {
        pictures = bw::LoadPictures(assets, pictureScale());
        shape = bw::LoadWindowShape(assets);
    } catch (const bw::AssetError& e) {
        const QString message =
            QStringLiteral("Brindlewick cannot start: %1").arg(QString::fromUtf8(e.what()));
        qCritical("%s", qPrintable(message));
        bw::ShowCritical(nullptr, title, message);
        return 1;
    }

    bw::QtDriver driver;
    bw::SystemWallClock wallClock;
    bw::SplitMixRandom random(wallClock.Now().MillisOfDay());
    bw::SdlSoundLibrary sound;
    // A silent device is released on this thread, where every other sound call runs.
    sound.SetIdleObserver([&sound] {
        QMetaObject::invokeMethod(qApp, [&sound] { sound.ReleaseIdleDevice(); }, Qt::QueuedConnection);
    });
    bw::FileSettingsStore store(bw::FileSettingsStore::DefaultPath());
    bw::Handheld handheld({driver.scheduler(), random, wallClock, sound, store});
    if (SelfCheckWanted()) driver.SetSelfCheck([&handheld] { bw::CheckInvariants(handheld); });

    // The main window keeps only its own pictures; the launcher alone holds its own, and
    // lets it go after PLAY.
    QImage piccina = std::exchange(pictures.piccina, {});
    const QPixmap foto = QPixmap::fromImage(std::exchange(pictures.foto, {}));
    bw::Form1 form1(handheld, driver, std::move(pictures), shape);
    driver.SetErrorParent(&form1);
    bw::AboutForm about(foto);
    bw::SplashForm splash(handheld, driver, &form1, &about, QPixmap::fromImage(std::move(piccina)));
    form1.SetPopupMenu(splash.PM_Menu);
    form1.SetLauncher(&splash);
    bw::GameControllers controllers(handheld, driver, form1);

    // The handheld stays unmapped until PLAY: a window manager would pull it from its place
    // beyond the screen's corner into view, a taskbar would list it, and a Wayland
    // compositor places every window it is shown. Its first activation, which brings the
    // launcher, runs once the event loop is up.
    splash.show();
    splash.raise();
    QTimer::singleShot(0, &form1, &bw::Form1::FormActivate);
    const bw::FirstPaint* firstPaint = new bw::FirstPaint(&splash);
    // Decoding the icon's sizes would hold up the first paint; it follows right after.
    QObject::connect(firstPaint, &bw::FirstPaint::Painted, &app,
                     [&assets] { QApplication::setWindowIcon(applicationIcon(assets, pictureScale())); },
                     Qt::QueuedConnection);
    // Looking for controllers, and opening SDL for one already plugged in (some 13 ms),
    // follow the first paint too.
    QObject::connect(firstPaint, &bw::FirstPaint::Painted, &controllers,
                     qOverload<>(&bw::GameControllers::Start), Qt::QueuedConnection);
    // The handheld's own first paint, after PLAY, is told the same way (for bench/run).
    new bw::FirstPaint(&form1);
    QApplication::exec();
    return splash.ExitStatus();
}
