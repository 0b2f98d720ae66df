// Brindlewick: the handheld on the desktop.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QtGlobal>
#include <utility>

#include "app/form1.h"
#include "app/pictures.h"
#include "app/qt_driver.h"
#include "app/x11_keyboard.h"
#include "core/random.h"
#include "core/wall_clock.h"
#include "shell/about_form.h"
#include "shell/application.h"
#include "shell/file_settings_store.h"
#include "shell/game_controllers.h"
#include "shell/sdl_sound_library.h"
#include "shell/splash_form.h"

namespace {

QIcon applicationIcon(const QDir& assets) {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(assets.filePath(QStringLiteral("icons/brindlewick-%1.png").arg(size)));
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    // Every place and size is in screen pixels, whatever the desktop's scaling.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindlewick"));
    QApplication::setQuitOnLastWindowClosed(false);
    bw::AskForDetectableAutoRepeat();
    const QString title = QString::fromUtf8(bw::kApplicationTitle);

    const QDir assets = bw::AssetDir();
    bw::Pictures pictures;
    QRegion shape;
    try {
        pictures = bw::LoadPictures(assets);
        shape = bw::LoadWindowShape(assets);
    } catch (const bw::AssetError& e) {
        const QString message =
            QStringLiteral("Brindlewick cannot start: %1").arg(QString::fromUtf8(e.what()));
        qCritical("%s", qPrintable(message));
        QMessageBox::critical(nullptr, title, message);
        return 1;
    }

    bw::QtDriver driver;
    bw::SystemWallClock wallClock;
    bw::SplitMixRandom random(wallClock.Now().MillisOfDay());
    bw::SdlSoundLibrary sound;
    bw::FileSettingsStore store(bw::FileSettingsStore::DefaultPath());
    bw::Handheld handheld({driver.scheduler(), random, wallClock, sound, store});

    // The main window keeps only its own pictures.
    const QPixmap piccina = QPixmap::fromImage(std::exchange(pictures.piccina, {}));
    const QPixmap foto = QPixmap::fromImage(std::exchange(pictures.foto, {}));
    bw::Form1 form1(handheld, driver, std::move(pictures), shape);
    driver.SetErrorParent(&form1);
    bw::AboutForm about(foto);
    bw::SplashForm splash(handheld, driver, &form1, &about, piccina);
    form1.SetPopupMenu(splash.PM_Menu);
    form1.SetLauncher(&splash);
    bw::GameControllers controllers(handheld, driver, form1);

    form1.show();
    splash.show();
    splash.raise();
    // A window manager activates the shown main window; without one (a bare X server)
    // nothing would, and a later click would bring the launcher back after PLAY. The
    // first activation runs once the event loop is up, whichever comes first.
    QTimer::singleShot(0, &form1, &bw::Form1::FormActivate);
    // Decoding the icon's six sizes would hold up the first paint; it follows right after.
    QObject::connect(&form1, &bw::Form1::FirstPainted, &app,
                     [&assets] { QApplication::setWindowIcon(applicationIcon(assets)); },
                     Qt::QueuedConnection);
    // Looking for controllers, and opening SDL for one already plugged in (some 13 ms),
    // follow the first paint too.
    QObject::connect(&form1, &bw::Form1::FirstPainted, &controllers,
                     &bw::GameControllers::Start, Qt::QueuedConnection);
    return QApplication::exec();
}
