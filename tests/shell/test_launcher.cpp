// The launcher, its menu and the about window as widgets (offscreen), with the real core,
// the real settings file in a temporary folder and the real SDL sound layer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>

#include "shell/about_form.h"
#include "launcher/application.h"
#include "shell/splash_form.h"
#include "support/core_rig.h"
#include "support/private_home.h"
#include "support/sound_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Kept apart from -1, which is a real stored value of the sound mode, so a test can tell a reset
// mode from one that was never written.
constexpr int kAbsent = -99;  // what a read of a value that is not there gives in these tests

// As the program's driver does: brings the timers up to the front end's clock, then runs
// the handler, turning a store error into a noted message.
class GuardedDispatcher final : public Dispatcher {
  public:
    explicit GuardedDispatcher(VirtualScheduler& sched) : sched_(sched) {}
    // The clock is advanced before the handler runs, so a timer the handler starts counts from the
    // present time and not from the previous call. Only StoreError is caught; any other exception
    // passes through to the caller.
    void Dispatch(const std::function<void()>& handler) override {
        sched_.AdvanceTo(now);
        try {
            handler();
        } catch (const StoreError& e) {
            errors.emplace_back(e.what());
        }
    }
    // One entry for each handler that ended in a store error, in order of occurrence. Tests
    // compare it to prove that a start was clean or failed in exactly one way.
    std::vector<std::string> errors;
    Millis now = 0;  // the front end's clock; a test moves it on while a box is up

  private:
    // Not owned. The scheduler belongs to the Rig's core, which is declared before the dispatcher
    // and so outlives it.
    VirtualScheduler& sched_;
};

// Records QCoreApplication::quit() and keeps the test's application running.
class QuitWatcher final : public QObject {
  public:
    QuitWatcher() { qApp->installEventFilter(this); }
    ~QuitWatcher() override { qApp->removeEventFilter(this); }
    bool requested = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Other events, and quit events sent to other objects, go on to their normal receiver.
        if (watched != qApp || event->type() != QEvent::Quit) return false;
        // Returning true swallows the event, so the event loop keeps running until
        // runFromEventLoop leaves it through exit().
        requested = true;
        return true;
    }
};

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Dismisses each message box as it comes up, after noting it and calling `onShown`.
class BoxCloser final : public QObject {
  public:
    // Polling works because a modal box runs its own nested event loop, in which this timer keeps
    // firing while the code that opened the box is still waiting.
    BoxCloser() {
        poll_.setInterval(5);
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A null box means that there is no modal widget or that it is some other kind of
            // window. A box not yet visible is left for a later tick.
            if (!box || !box->isVisible()) return;
            // The details are copied before the click below, because dismissing the box lets its
            // owner go on and destroy it.
            shown.push_back({box->windowTitle(), box->text(), box->icon()});
            // Runs while the box is still up, so a test can look at the state that holds before
            // the code behind the box continues.
            if (onShown) onShown();
            // Each box must have an OK button, since button() gives null for one that is missing.
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start();
    }
    std::vector<ShownBox> shown;
    std::function<void()> onShown;

  private:
    QTimer poll_;
};

// Runs `action` from inside the application's event loop, as a click would be; true when
// it asked the application to end.
bool runFromEventLoop(const std::function<void()>& action) {
    // Installed before the loop starts and removed on return, so only a quit request made during
    // this run is counted.
    QuitWatcher quit;
    // The zero delay puts the action off until exec() is running, because quit() has no effect
    // outside an event loop. Capturing by reference is sound here, as exec() returns only after
    // the callback has called exit().
    QTimer::singleShot(0, qApp, [&] {
        action();
        // exit() stops the loop without sending a Quit event, so this normal ending does not set
        // quit.requested.
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    return quit.requested;
}

struct Settings {
    // The text goes into the file as it stands after the equals sign, so the caller chooses the
    // type: "\"1\"" stores a string and "dword:00000001" a number. If the list is empty, no file
    // is written.
    std::vector<std::pair<std::string, std::string>> values;  // name, stored text
    bool withSoundFolder = true;
};

// The order of the members matters. The dispatcher is built from core.sched, and destruction runs
// in reverse, so the launcher goes before the about window, the main window and the core that it
// was given. The box closer is already polling when the constructor's body starts.
struct Rig {
    test::CoreRig core;
    GuardedDispatcher dispatcher{core.sched};
    test::TempDir work;
    std::unique_ptr<test::WorkingFolder> cwd;
    QWidget form1{nullptr, Qt::Window | Qt::FramelessWindowHint};
    std::unique_ptr<AboutForm> about;
    std::unique_ptr<SplashForm> splash;
    BoxCloser boxes;  // no test can hang on a box it did not expect

    explicit Rig(const Settings& s = {}) {
        const fs::path file = core.store.File();
        if (!s.values.empty()) {
            fs::create_directories(file.parent_path());
            // The stream closes at the end of this block, so the whole text is on disk before
            // FormCreate runs.
            std::ofstream out(file);
            // The section has to be the key that the program opens, or the seeded values would
            // read as absent.
            out << "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick]\n";
            // The name gets its quotes here and the value does not: FirstRun with the text "\"1\""
            // becomes the line "FirstRun"="1".
            for (const auto& [name, text] : s.values) out << '"' << name << "\"=" << text << '\n';
        }
        if (s.withSoundFolder) test::WriteSoundFolder(work.path());
        // The working folder becomes the temporary one before FormCreate, so relative paths lead
        // there for the whole life of the Rig.
        cwd = std::make_unique<test::WorkingFolder>(work.path());

        // Going through the dispatcher turns a store error during creation into an entry in
        // errors, and the launcher is still built afterwards.
        dispatcher.Dispatch([this] { core.h.FormCreate(); });
        form1.resize(540, 358);
        // The missing-folder test also relies on this position to show that the window was never
        // moved.
        form1.move(-600, -400);  // unmapped there until PLAY, as the program's main window
        about = std::make_unique<AboutForm>(QPixmap(252, 84));
        splash = std::make_unique<SplashForm>(core.h, dispatcher, &form1, about.get(), QPixmap(200, 133));
        splash->show();
    }

    // What a fresh store reads from the file, as the next run would.
    int stored(const char* name) const {
        // A second store object reads the file itself, so a value that changed only in the core's
        // memory does not count as saved.
        FileSettingsStore next(core.store.File());
        next.Open(kRegistryKey);
        // kAbsent is passed as the default and comes back when the file has no such value.
        return next.ReadInteger("", name, kAbsent);
    }

    // Setting the index from code does not emit activated(), the signal Qt keeps for a choice by
    // the user, so it is sent by hand. An unknown entry gives index -1, which clears the
    // selection.
    void choose(const char* entry) {
        const int index = splash->CB_Sound->findText(QString::fromUtf8(entry));
        splash->CB_Sound->setCurrentIndex(index);
        emit splash->CB_Sound->activated(index);  // what a choice with the pointer sends
    }

    // PLAY as a click from the event loop; true when it asked the application to end.
    bool play() {
        // The click may open a modal box, which blocks inside this call until the box closer
        // dismisses it.
        return runFromEventLoop([this] { QTest::mouseClick(splash->Puls_Play, Qt::LeftButton); });
    }
};

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

QSize screenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

// ---------------------------------------------------------------------------------------

TEST(Launcher, ControlsStandAtTheirPlacesWithTheirTextsFontsAndColours) {
    Rig rig;
    SplashForm& f = *rig.splash;
    EXPECT_EQ(f.windowTitle(), "About Brindlewick...");
    EXPECT_EQ(f.size(), QSize(255, 348));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(f.minimumSize(), f.maximumSize()) << "fixed border";
    const Qt::WindowFlags flags = f.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);

    const QColor aqua(0, 255, 255);
    struct Case {
        const char* name;
        QRect geometry;
        const char* text;
        int pixels;
        bool bold, underline;
        QColor colour;
        Qt::Alignment align;
    };
    // Rectangles are x, y, width and height. La_Title is wider than the 255 pixel window on
    // purpose of its centring: from -16 and 288 wide, its middle lies at 128, the middle of the
    // window.
    const Case cases[] = {
        {"La_Title",
         {-16, 16, 288, 15},
         "Brindlewick (Orvane, Glimmerdial)",
         12,
         true,
         false,
         Qt::white,
         Qt::AlignHCenter},
        {"La_Version",
         {26, 32, 204, 15},
         "Version S3/1.00",
         12,
         true,
         false,
         Qt::white,
         Qt::AlignHCenter},
        {"La_Released",
         {8, 200, 241, 13},
         "Released by Orvane, 22 December 2026",
         11,
         false,
         false,
         Qt::white,
         Qt::AlignHCenter},
        {"La_Http",
         {26, 224, 204, 15},
         "www.brindlewick.example",
         12,
         false,
         true,
         aqua,
         Qt::AlignHCenter},
        {"La_Email",
         {16, 248, 225, 15},
         "mailto:author@brindlewick.example",
         12,
         false,
         true,
         aqua,
         Qt::AlignHCenter},
        {"La_Sound",
         {26, 280, 100, 14},
         "Select sound mode:",
         11,
         false,
         false,
         Qt::white,
         Qt::AlignLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = f.findChild<QLabel*>(c.name);
        // Stops the test here if the name is unknown, as the lines below dereference the label.
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->geometry(), c.geometry);
        EXPECT_EQ(l->text(), c.text);
        EXPECT_EQ(l->font().family(), "Arial");
        // font() gives the family that was asked for and QFontInfo the one really used. The width
        // check below depends on the latter, so a machine without this font fails here first.
        EXPECT_EQ(QFontInfo(l->font()).family(), "Liberation Sans");
        EXPECT_EQ(l->font().pixelSize(), c.pixels);
        EXPECT_EQ(l->font().bold(), c.bold);
        EXPECT_EQ(l->font().underline(), c.underline);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), c.colour);
        // The mask drops the vertical part of the alignment, which the table does not state.
        EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, c.align);
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), c.geometry.width())
            << "the text is clipped";
    }
    EXPECT_EQ(f.La_Http->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(f.La_Email->cursor().shape(), Qt::PointingHandCursor);

    EXPECT_EQ(f.Im_Piccina->geometry(), QRect(27, 56, 200, 133));
    EXPECT_EQ(f.Im_Piccina->pixmap().size(), QSize(200, 133));

    EXPECT_EQ(f.CB_Sound->geometry(), QRect(133, 277, 97, 21));
    EXPECT_FALSE(f.CB_Sound->isEditable());
    ASSERT_EQ(f.CB_Sound->count(), 3);
    const char* entries[] = {"Windows MM", "DirectSound", "(no sound)"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.CB_Sound->itemText(i), entries[i]);
        EXPECT_EQ(f.CB_Sound->itemData(i, Qt::SizeHintRole).toSize().height(), 13);
    }
    EXPECT_EQ(f.CB_Sound->font().family(), "Arial");
    EXPECT_EQ(f.CB_Sound->palette().color(QPalette::Base), Qt::white);
    EXPECT_EQ(f.CB_Sound->palette().color(QPalette::Text), Qt::black);

    EXPECT_EQ(f.Puls_Play->geometry(), QRect(95, 313, 65, 25));
    EXPECT_EQ(f.Puls_Play->text(), "- PLAY -");
    EXPECT_EQ(f.Puls_Play->font().family(), "MS Sans Serif");
    EXPECT_EQ(QFontInfo(f.Puls_Play->font()).family(), "Liberation Sans");
    EXPECT_EQ(f.Puls_Play->font().pixelSize(), 11);
    EXPECT_TRUE(f.Puls_Play->font().bold());
    // The button is 65 pixels wide and 8 are set aside for its edges, so the caption must fit into
    // 57.
    EXPECT_LE(QFontMetrics(f.Puls_Play->font()).horizontalAdvance(f.Puls_Play->text()), 65 - 8);
    EXPECT_EQ(f.Puls_Play->palette().color(QPalette::Button),
              QApplication::palette().color(QPalette::Light));
    EXPECT_EQ(f.Puls_Play->cursor().shape(), Qt::PointingHandCursor);
    for (QWidget* w : {static_cast<QWidget*>(f.CB_Sound), static_cast<QWidget*>(f.Puls_Play)})
        EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << qPrintable(w->objectName());

    // Black where nothing is drawn, and the launcher stands centred on the screen.
    const QImage shot = f.grab().toImage();
    // Both points lie clear of the controls: the first is left of the picture, which starts at x
    // 27, and the second is right of the sound box, which ends at x 230, and above the button,
    // which starts at y 313.
    EXPECT_EQ(shot.pixelColor(4, 100), Qt::black);
    EXPECT_EQ(shot.pixelColor(250, 300), Qt::black);
    // One pixel of tolerance absorbs the rounding when odd and even sizes are halved.
    EXPECT_LE(std::abs(f.frameGeometry().center().x() - screenSize().width() / 2), 1);
    EXPECT_LE(std::abs(f.frameGeometry().center().y() - screenSize().height() / 2), 1);
}

TEST(Launcher, TheStoredSoundModeIsPreselectedAndPlayIsEnabledOnlyWithAChoice) {
    struct Case {
        const char* stored;  // null: no value
        int index;
    };
    // Only 0 to 2 match an entry of the list. A missing value, a number outside that range and
    // text that is no number all end as no selection.
    const Case cases[] = {
        {nullptr, -1}, {"0", 0}, {"1", 1}, {"2", 2}, {"-1", -1}, {"7", -1}, {"x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        Settings s;
        if (c.stored) s.values = {{"soundmode", quoted(c.stored)}};  // names fold case
        Rig rig(s);
        EXPECT_EQ(rig.splash->CB_Sound->currentIndex(), c.index);
        EXPECT_EQ(rig.splash->Puls_Play->isEnabled(), c.index >= 0);
        // Even "x" raises no store error, because it is still a string; a value of another type is
        // a different case, tested further down.
        EXPECT_TRUE(rig.dispatcher.errors.empty());
    }
}

TEST(Launcher, AChoiceByTheUserEnablesPlay) {
    Rig rig;
    ASSERT_FALSE(rig.splash->Puls_Play->isEnabled());
    rig.splash->CB_Sound->setCurrentIndex(1);  // set by the program: not a choice
    EXPECT_FALSE(rig.splash->Puls_Play->isEnabled());
    // Back to no selection, so that the Down key lands on the first entry.
    rig.splash->CB_Sound->setCurrentIndex(-1);
    QTest::keyClick(rig.splash->CB_Sound, Qt::Key_Down);  // the user picks an entry
    EXPECT_EQ(rig.splash->CB_Sound->currentText(), "Windows MM");
    EXPECT_TRUE(rig.splash->Puls_Play->isEnabled());
}

TEST(Launcher, PlayRecordsTheModeSetsUpSoundOnlyWhenChosenAndBringsTheHandheldIntoView) {
    struct Case {
        const char* entry;
        int storedMode;
        bool soundOn;
    };
    for (const Case& c : {Case{"(no sound)", 2, false}, Case{"Windows MM", 0, true},
                          Case{"DirectSound", 1, true}}) {
        SCOPED_TRACE(c.entry);
        // With FirstRun already at 1 no notice comes up, so any box recorded below would be an
        // error.
        Rig rig({.values = {{"FirstRun", "\"1\""}}});
        rig.choose(c.entry);
        EXPECT_FALSE(rig.play());
        // The stored mode is the position of the entry in the list, so "(no sound)" is saved as 2.
        EXPECT_EQ(rig.stored("SoundMode"), c.storedMode);
        EXPECT_EQ(rig.core.h.st.SuonoAttivo, c.soundOn);
        // The sound folder is there: only a set-up would have loaded the start sample.
        EXPECT_EQ(rig.core.h.st.SampleStart != nullptr, c.soundOn);
        EXPECT_FALSE(rig.splash->isVisible());
        // The window started at -600, -400, so a centred position proves that PLAY moved it.
        const QPoint centre = rig.form1.frameGeometry().center();
        EXPECT_LE(std::abs(centre.x() - screenSize().width() / 2), 1);
        EXPECT_LE(std::abs(centre.y() - screenSize().height() / 2), 1);
        EXPECT_TRUE(rig.core.h.TimerStartUp.Enabled());
        EXPECT_TRUE(rig.form1.isVisible());
        EXPECT_TRUE(rig.boxes.shown.empty());
        // Shuts the sound down while the core and the temporary sound folder still exist; the next
        // case builds a new Rig.
        rig.core.h.SoundShutDown();
    }
}

TEST(Launcher, AMissingSoundFolderShowsTheErrorResetsTheModeAndEndsTheProgram) {
    // The stored mode starts at 1, the choice writes 0 and the failure leaves -1, so each step
    // shows a value of its own.
    Rig rig({.values = {{"SoundMode", "\"1\""}}, .withSoundFolder = false});
    int modeWhileShown = kAbsent;
    // Reads the file while the error box is up, which catches the value written between the choice
    // and the reset.
    rig.boxes.onShown = [&] { modeWhileShown = rig.stored("SoundMode"); };
    rig.choose("Windows MM");
    EXPECT_TRUE(rig.play());
    const auto& shown = rig.boxes.shown;
    // An assertion, because the lines below index the first box.
    ASSERT_EQ(shown.size(), 1u) << "no first-run notice after the error";
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].text,
              "Sound folder unproperly installed. Read instructions then reinstall.");
    EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(modeWhileShown, 0) << "the choice is written first, -1 only after the box";
    EXPECT_EQ(rig.stored("SoundMode"), -1);
    EXPECT_EQ(rig.stored("FirstRun"), kAbsent);
    EXPECT_FALSE(rig.form1.isVisible()) << "the main window is closed, releasing sound";
    EXPECT_EQ(rig.form1.pos(), QPoint(-600, -400)) << "the handheld never came into view";
    EXPECT_FALSE(rig.core.h.TimerStartUp.Enabled());
    EXPECT_EQ(rig.splash->ExitStatus(), 1) << "scripts and launchers see the failure";
}

TEST(Launcher, TheFirstRunNoticeComesOnceWithTheStartUpTimerOnlyAfterIt) {
    struct Case {
        const char* stored;  // null: no value
        bool notice;
    };
    // Only a stored 1 suppresses the notice; 0, 2 and a missing value all bring it up.
    for (const Case& c :
         {Case{nullptr, true}, Case{"0", true}, Case{"2", true}, Case{"1", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        Settings s;
        if (c.stored) s.values = {{"FirstRun", quoted(c.stored)}};
        Rig rig(s);
        // Starts at true so that the check for false below can pass only if the callback really
        // ran.
        bool timerWhileShown = true;
        int markerWhileShown = kAbsent;
        constexpr Millis kReading = 40000;  // the user reads the notice for longer than 30 s
        rig.boxes.onShown = [&] {
            timerWhileShown = rig.core.h.TimerStartUp.Enabled();
            markerWhileShown = rig.stored("FirstRun");
            // The scheduler does not move yet. It catches up at the next Dispatch, as it would
            // after a real wait in front of the box.
            rig.dispatcher.now += kReading;
        };
        rig.choose("(no sound)");
        EXPECT_FALSE(rig.play());
        // The full 30 s count from the notice's OK, or from PLAY when there is no notice.
        EXPECT_EQ(rig.core.h.TimerStartUp.Due(), (c.notice ? kReading : 0) + 30000);
        const auto& shown = rig.boxes.shown;
        ASSERT_EQ(shown.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(shown[0].title, kApplicationTitle);
            EXPECT_EQ(shown[0].text,
                      "This game lacks the instructions browser and box picture. If you own "
                      "manual and box, please contact me!");
            EXPECT_EQ(shown[0].icon, QMessageBox::NoIcon);
            EXPECT_FALSE(timerWhileShown);
            // The marker is saved before the box opens, so the notice counts as given even if the
            // program ends while it is showing.
            EXPECT_EQ(markerWhileShown, 1);
        }
        EXPECT_EQ(rig.stored("FirstRun"), 1);
        EXPECT_TRUE(rig.core.h.TimerStartUp.Enabled());
    }
}

TEST(Launcher, AStoreErrorAtCreationLeavesPlayOnWithoutAChoiceAndPlayGoesOnSilently) {
    // The mode is stored as a number where the program expects a string, which makes reading it
    // raise a store error.
    Rig rig({.values = {{"SoundMode", "dword:00000001"}, {"FirstRun", "\"1\""}}});
    ASSERT_EQ(rig.dispatcher.errors, std::vector<std::string>{"Invalid data type for 'SoundMode'"});
    EXPECT_EQ(rig.splash->CB_Sound->currentIndex(), -1);
    // Unlike a missing value, which leaves the button off, the error leaves it on with nothing
    // selected.
    ASSERT_TRUE(rig.splash->Puls_Play->isEnabled());
    EXPECT_FALSE(rig.play());
    EXPECT_FALSE(rig.splash->Puls_Play->isEnabled());
    EXPECT_FALSE(rig.core.h.st.SuonoAttivo);
    EXPECT_EQ(rig.core.h.st.SampleStart, nullptr);
    EXPECT_FALSE(rig.splash->isVisible());
    EXPECT_TRUE(rig.core.h.TimerStartUp.Enabled());
    // The raw text is read because the test is about the form of the stored line, which a
    // converted integer would not show.
    const std::string text = [&] {
        std::ifstream in(rig.core.store.File());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // A saved mode would have replaced the number by a quoted string, so the unchanged line shows
    // that PLAY left the setting alone.
    EXPECT_NE(text.find("\"SoundMode\"=dword:00000001"), std::string::npos) << "nothing written";
}

TEST(Launcher, ClosingOrEscapingTheLauncherAndExitEndTheProgram) {
    struct Case {
        const char* what;
        std::function<void(SplashForm&)> act;
    };
    const Case cases[] = {
        {"the window manager's close", [](SplashForm& f) { f.close(); }},
        {"Esc", [](SplashForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Exit", [](SplashForm& f) { f.PM_10Exit->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // Runs inside the event loop because a request to quit is noticed only there.
        EXPECT_TRUE(runFromEventLoop([&] { c.act(*rig.splash); }));
        EXPECT_FALSE(rig.form1.isVisible()) << "the main window is closed, releasing sound";
        EXPECT_EQ(rig.splash->ExitStatus(), 0);
    }
}

TEST(Menu, ItemsCaptionsShortcutsAndTheDefaultItem) {
    Rig rig;
    QMenu& m = *rig.splash->PM_Menu;
    struct Case {
        const char* name;
        const char* caption;  // null: separator
        QKeySequence shortcut;
        bool enabled;
    };
    // The order is part of the test, as each row is compared with the action at the same position.
    const Case cases[] = {
        {"PM_1About", "About...", Qt::Key_F1, true},
        {"PM_2N1", nullptr, {}, true},
        {"PM_3Readme", "View 'Readme.txt'", Qt::Key_F2, true},
        {"PM_4Whatsnew", "View 'Whatsnew.txt'", Qt::Key_F3, false},
        {"PM_5N2", nullptr, {}, true},
        {"PM_6Instruct", "Open 'Manual.exe'", Qt::Key_F4, false},
        {"PM_7N3", nullptr, {}, true},
        {"PM_8Hiscore", "Reset Hiscores", {}, true},
        {"PM_9N5", nullptr, {}, true},
        {"PM_10Exit", "E&xit", Qt::Key_Escape, true},
    };
    const QList<QAction*> actions = m.actions();
    // The counts must agree before the loop, which indexes both lists together.
    ASSERT_EQ(actions.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const QAction* a = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(a->objectName(), c.name);
        EXPECT_EQ(a->isSeparator(), c.caption == nullptr);
        EXPECT_EQ(a->text(), c.caption ? c.caption : "");
        EXPECT_EQ(a->shortcut(), c.shortcut);
        EXPECT_EQ(a->isEnabled(), c.enabled);
    }
    EXPECT_EQ(m.defaultAction(), rig.splash->PM_1About);
}

TEST(Menu, ResetHiscoresClearsBothRecordsInMemoryAndInTheStore) {
    Rig rig({.values = {{"HiScoreA", "\"120\""}, {"HiScoreB", "\"3400\""}}});
    // Confirms that the records were loaded, so that the zeros below come from the reset.
    ASSERT_EQ(rig.core.h.st.HiScoreA, 120);
    ASSERT_EQ(rig.core.h.st.HiScoreB, 3400);
    rig.splash->PM_8Hiscore->trigger();
    EXPECT_EQ(rig.core.h.st.HiScoreA, 0);
    EXPECT_EQ(rig.core.h.st.HiScoreB, 0);
    // A 0 and not kAbsent: the reset writes zeros and does not delete the values. The spelling
    // differs from the seeded names because names are compared without regard to case.
    EXPECT_EQ(rig.stored("HiscoreA"), 0);
    EXPECT_EQ(rig.stored("HiscoreB"), 0);
}

// Stands in for the desktop's handler of a URL scheme (QDesktopServices' own hook).
class UrlRecorder final : public QObject {
    Q_OBJECT
  public:
    // Qt calls the handler by the method name given here, so "open" must match the invokable
    // method below.
    explicit UrlRecorder(std::initializer_list<const char*> schemes) {
        for (const char* s : schemes) {
            schemes_.push_back(QString::fromUtf8(s));
            QDesktopServices::setUrlHandler(schemes_.back(), this, "open");
        }
    }
    // The handlers are global to the application, so they are removed before this object goes; a
    // later link would otherwise be sent to a destroyed receiver.
    ~UrlRecorder() override {
        for (const QString& s : schemes_) QDesktopServices::unsetUrlHandler(s);
    }
    Q_INVOKABLE void open(const QUrl& url) { opened.push_back(url); }
    std::vector<QUrl> opened;

  private:
    std::vector<QString> schemes_;
};

TEST(Menu, LinksAndDocumentsOpenThroughTheDesktopsHandler) {
    Rig rig;
    UrlRecorder desktop({"http", "mailto", "file"});
    // Taken after the Rig has changed the working folder, so the expected file addresses lie in
    // the temporary one.
    const QString here = QDir::currentPath();
    struct Case {
        const char* what;
        std::function<void()> act;
        QUrl expected;
    };
    // The whatsnew case calls the logic directly because its menu item is disabled and would
    // ignore a trigger.
    const Case cases[] = {
        {"web link", [&] { QTest::mouseClick(rig.splash->La_Http, Qt::LeftButton); },
         QUrl("http://www.brindlewick.example/")},
        {"mail link", [&] { QTest::mouseClick(rig.splash->La_Email, Qt::LeftButton); },
         QUrl("mailto:author@brindlewick.example")},
        {"readme", [&] { rig.splash->PM_3Readme->trigger(); },
         QUrl::fromLocalFile(here + "/readme.txt")},
        {"whatsnew", [&] { rig.splash->logic().PM_4WhatsnewClick(); },
         QUrl::fromLocalFile(here + "/whatsnew.txt")},
    };
    for (const Case& c : cases) {
        desktop.opened.clear();
        c.act();
        EXPECT_EQ(desktop.opened, std::vector<QUrl>{c.expected}) << c.what;
    }
    desktop.opened.clear();
    // Only the left button follows a link.
    QTest::mouseClick(rig.splash->La_Http, Qt::RightButton);
    rig.splash->PM_4Whatsnew->trigger();  // disabled: no reaction
    EXPECT_TRUE(desktop.opened.empty());
}

TEST(About, LayoutAndItsPlaceAtTheTopLeft) {
    Rig rig;
    AboutForm& f = *rig.about;
    EXPECT_FALSE(f.isVisible()) << "created hidden";
    f.show();
    EXPECT_EQ(f.windowTitle(), "About the author...");
    EXPECT_EQ(f.size(), QSize(275, 224));
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.Im_Foto->geometry(), QRect(9, 9, 252, 84));
    EXPECT_EQ(f.Im_Foto->pixmap().size(), QSize(252, 84));
    EXPECT_EQ(f.Bevel_Foto->geometry(), QRect(9, 9, 256, 84));
    EXPECT_EQ(f.Bevel_Foto->frameShadow(), QFrame::Raised);

    struct Case {
        const char* left;
        QRect leftPlace;
        const char* leftText;
        const char* right;
        QRect rightPlace;
    };
    const Case cases[] = {
        {"La_Name1", {13, 104, 67, 14}, "My real name:", "La_Name2", {152, 104, 109, 14}},
        {"La_Place1", {13, 128, 81, 14}, "My birthplace:", "La_Place2", {160, 128, 101, 14}},
        {"La_Date1", {13, 152, 89, 14}, "My birth date:", "La_Date2", {160, 152, 101, 14}},
        {"La_Occupation1",
         {13, 176, 120, 14},
         "My current occupation:",
         "La_Occupation2",
         {136, 176, 125, 14}},
        {"La_Hobby1", {13, 200, 50, 14}, "My hobby:", "La_Hobby2", {168, 200, 93, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        auto* l = f.findChild<QLabel*>(c.left);
        auto* r = f.findChild<QLabel*>(c.right);
        // Both pointers are checked before use, so a renamed label ends the test with a message
        // and not a crash.
        ASSERT_TRUE(l && r);
        // A caption keeps its place and grows to the right only as far as its text needs.
        EXPECT_EQ(l->pos(), c.leftPlace.topLeft());
        EXPECT_EQ(l->height(), c.leftPlace.height());
        // Expected is the larger of the two widths: "My hobby:" has 50 pixels reserved and takes
        // more only if the font in use makes its text longer.
        EXPECT_EQ(l->width(), std::max(c.leftPlace.width(),
                                       QFontMetrics(l->font()).horizontalAdvance(l->text())));
        EXPECT_EQ(l->text(), c.leftText);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(192, 192, 192));
        EXPECT_FALSE(l->font().bold());
        EXPECT_EQ(r->geometry(), c.rightPlace);
        // The values on the right are checked only for being present, so their wording can change
        // without touching this test.
        EXPECT_FALSE(r->text().isEmpty());
        EXPECT_EQ(r->palette().color(QPalette::WindowText), Qt::white);
        EXPECT_TRUE(r->font().bold());
        EXPECT_TRUE(r->alignment() & Qt::AlignRight);
        for (QLabel* x : {l, r}) {
            EXPECT_EQ(x->font().family(), "Arial");
            EXPECT_EQ(x->font().pixelSize(), 11);
            EXPECT_FALSE(x->autoFillBackground()) << "transparent over the black";
            EXPECT_LE(QFontMetrics(x->font()).horizontalAdvance(x->text()), x->width())
                << qPrintable(x->objectName()) << " is clipped";
        }
    }
    // The point lies right of the bevel, which ends at x 265, and above the first row of labels at
    // y 104, so only the background shows.
    EXPECT_EQ(f.grab().toImage().pixelColor(270, 100), Qt::black);
}

TEST(About, ShowsModelesslyAndComesBackAfterEachCloseOfItsCloseBox) {
    Rig rig;
    // Several rounds show that closing merely hides the window and that the same object can be
    // shown again.
    for (int round = 0; round < 3; ++round) {
        rig.splash->PM_1About->trigger();
        EXPECT_TRUE(rig.about->isVisible()) << round;
        EXPECT_FALSE(rig.about->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Qt dialogs close on Esc by default, so this guards a deliberate difference in behaviour.
        QTest::keyClick(rig.about.get(), Qt::Key_Escape);
        EXPECT_TRUE(rig.about->isVisible()) << "only the close box hides it";
        EXPECT_TRUE(rig.about->close());
        EXPECT_FALSE(rig.about->isVisible());
    }
}

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
    // Has to come before QApplication, which reads its environment while it is being constructed.
    bw::test::IsolateFromCallersSession();
    // One application object serves all the tests, since widgets need it and Qt allows only one at
    // a time.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_launcher.moc"
