// The main window as a widget (offscreen): what it repaints, which control takes the
// pointer, and how keys reach the core.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/form1.h"
#include "app/qt_driver.h"
#include "shell/file_settings_store.h"
#include "shell/sdl_sound_library.h"
#include "support/fakes.h"
#include "support/private_home.h"
#include "support/temp_dir.h"
#include "support/window_rig.h"

namespace bw {
namespace {

// Shows the window at the origin, lets its first full paint finish and then discards the area
// counted so far. What a test later reads from TakePaintedArea() therefore comes from its own
// changes alone.
struct Rig : test::WindowRig {
    Rig() {
        form.move(0, 0);
        form.show();
        settle();
        form.TakePaintedArea();
    }
    // Handling one event can post another, as a show leads to a paint, so the queue is run several
    // times before a test reads the painted area.
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

// As the program makes it: the handheld waits unmapped at (-600, -400), where everything
// that reads its place finds it, and its first activation brings the launcher, once only.
TEST(Form1, WaitsUnmappedBeyondTheScreensCornerWhileItsFirstActivationShowsTheLauncher) {
    // The plain WindowRig is used here because Rig moves the form to (0, 0) and shows it, which
    // would undo the very state this test looks at.
    test::WindowRig rig;
    Form1& form = rig.form;
    QWidget launcher;
    form.SetLauncher(&launcher);
    EXPECT_EQ(form.pos(), QPoint(-600, -400));
    form.FormActivate();
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_FALSE(form.isVisible()) << "the activation maps nothing but the launcher";
    EXPECT_EQ(form.pos(), QPoint(-600, -400));
    // Hidden again so that a second activation that showed the launcher would be noticed.
    launcher.hide();
    form.FormActivate();
    EXPECT_FALSE(launcher.isVisible()) << "only the first activation shows it";
}

// The check is by area: after a change, the pixels painted must equal width times height of the
// one rectangle that changed. Reading the area also sets it back to zero, so each step is measured
// apart from the one before.
TEST(Form1, ASegmentChangeRepaintsOnlyThatSegmentsRectangle) {
    Rig rig;
    for (Seg s : {Seg::Im_Nemico1A, Seg::Im_Sparo2D, Seg::Im_Occhio1}) {
        rig.h.panel.SetLit(s, false);
        rig.settle();
        const Rect r = Info(s).rect;
        EXPECT_EQ(rig.form.TakePaintedArea(), qint64(r.width) * r.height) << Info(s).name;
    }
    rig.h.panel.SetLit(Seg::Im_Sparo2D, false);  // already dark: no repaint at all
    rig.settle();
    EXPECT_EQ(rig.form.TakePaintedArea(), 0);
    rig.h.panel.SetShown(Button::Puls_GameA, false);
    rig.settle();
    // The Game A picture measures 30 x 14, so hiding it repaints 420 pixels of what lies beneath
    // and nothing more.
    EXPECT_EQ(rig.form.TakePaintedArea(), 30 * 14);
}

TEST(Form1, ThePointerFindsTheTopmostVisibleControl) {
    Rig rig;
    struct Case {
        QPoint at;
        Control expected;
        const char* what;
    };
    // The points are in the form's own coordinates. The display is expected at its point although
    // the segments lie in the same place, because a segment is not a control that can take the
    // pointer.
    const Case cases[] = {
        {{417, 75}, Control::Puls_GameA, "Game A"},
        {{463, 75}, Control::Puls_GameB, "Game B"},
        {{124, 77}, Control::Puls_Time, "Time"},
        {{76, 76}, Control::Puls_Set, "Set"},
        {{100, 162}, Control::Puls_Fire, "left fire"},
        {{440, 160}, Control::Puls_Fire2, "right fire"},
        {{100, 216}, Control::Puls_Left, "Left"},
        {{440, 215}, Control::Puls_Right, "Right"},
        {{270, 150}, Control::Im_BaseTop, "the display, over every segment"},
        {{30, 300}, Control::Im_Base, "the body"},
    };
    for (const Case& c : cases) EXPECT_EQ(rig.form.ControlAt(c.at), c.expected) << c.what;
    // A hidden button picture lets the pointer through to the body beneath.
    rig.h.panel.SetShown(Button::Puls_Left, false);
    // This is the point that gave Puls_Left in the table above, so the changed answer comes from
    // the hidden picture alone.
    EXPECT_EQ(rig.form.ControlAt({100, 216}), Control::Im_Base);
}

TEST(Form1, EachControlHasItsHintAndCursor) {
    Rig rig;
    struct Case {
        QPoint at;
        const char* hint;
        Qt::CursorShape cursor;
    };
    // Qt reports BitmapCursor for a cursor made from a picture, so those rows expect a custom
    // cursor rather than one of the system shapes. The two rows without a hint come last: the
    // first of them follows a row that has put a tooltip up, so it also checks that the old
    // tooltip is taken down.
    const Case cases[] = {
        {{417, 75}, "Click to start Game A", Qt::PointingHandCursor},
        {{463, 75}, "Click to start Game B", Qt::PointingHandCursor},
        {{124, 77}, "Click to shift through time modes", Qt::PointingHandCursor},
        {{100, 216}, "Press left arrow key to move left", Qt::BitmapCursor},
        {{440, 215}, "Press right arrow key to move right", Qt::BitmapCursor},
        {{100, 162}, "Press 'CTRL' or 'ALT' key to shoot", Qt::BitmapCursor},
        {{440, 160}, "Press 'CTRL' or 'ALT' key to shoot", Qt::BitmapCursor},
        {{76, 76}, "Button disabled", Qt::BitmapCursor},
        {{30, 300}, "", Qt::ArrowCursor},
        {{270, 150}, "", Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(&rig.form, c.at);
        // Sending the help event directly avoids waiting for the hover delay. It carries the point
        // twice, in the form's coordinates and in the screen's.
        QHelpEvent help(QEvent::ToolTip, c.at, rig.form.mapToGlobal(c.at));
        QApplication::sendEvent(&rig.form, &help);
        if (*c.hint) {
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.hint));
        } else {
            QTest::qWait(500);  // a tooltip goes after a short fade
            EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
        }
        EXPECT_EQ(rig.form.cursor().shape(), c.cursor) << c.hint;
    }
}

// A button picture is hidden while its key is down and shown again on the real release. If the
// release half of an auto-repeat pair counted, a held key would let go again and again.
TEST(Form1, TheButtonPicturesFollowTheirKeysAndAutoRepeatReleasesAreDropped) {
    Rig rig;
    struct Case {
        Qt::Key key;
        Button picture;
    };
    for (const Case& c :
         {Case{Qt::Key_Control, Button::Puls_Fire}, Case{Qt::Key_Alt, Button::Puls_Fire2},
          Case{Qt::Key_Left, Button::Puls_Left}, Case{Qt::Key_Right, Button::Puls_Right}}) {
        // sendEvent() calls the handler before it returns, so the panel can be read on the next
        // line without running the event loop.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(&rig.form, &press);
        EXPECT_FALSE(rig.h.panel.Shown(c.picture));
        // X11 reports a held key as release + press pairs marked auto-repeat.
        QKeyEvent repeatRelease(QEvent::KeyRelease, c.key, Qt::NoModifier, QString(), true);
        QKeyEvent repeatPress(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&rig.form, &repeatRelease);
        QApplication::sendEvent(&rig.form, &repeatPress);
        EXPECT_FALSE(rig.h.panel.Shown(c.picture)) << "an auto-repeat release is not a key-up";
        // The same key and type as the repeat release above, but without the auto-repeat flag,
        // which is false by default. That flag is the only difference between the two.
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
        QApplication::sendEvent(&rig.form, &release);
        EXPECT_TRUE(rig.h.panel.Shown(c.picture));
    }
}

TEST(Form1, GameButtonsActOnTheLeftButtonOnly) {
    Rig rig;
    // Same point as the left press below, so the mouse button is all that decides whether the
    // picture goes down.
    QTest::mousePress(&rig.form, Qt::RightButton, {}, {417, 75});
    EXPECT_TRUE(rig.h.panel.Shown(Button::Puls_GameA));
    QTest::mouseRelease(&rig.form, Qt::RightButton, {}, {417, 75});
    QTest::mousePress(&rig.form, Qt::LeftButton, {}, {417, 75});
    EXPECT_FALSE(rig.h.panel.Shown(Button::Puls_GameA));
    EXPECT_EQ(rig.h.st.Modo, 1) << "the first press turns the clock on";
    QTest::mouseRelease(&rig.form, Qt::LeftButton, {}, {417, 75});
    EXPECT_TRUE(rig.h.panel.Shown(Button::Puls_GameA));
}

// The anchor is the pressed point minus the control's top left corner. The press at (270, 150) on
// the display gives (84, 102), so the display starts at (186, 48); the one at (100, 216) on the
// Left button gives (26, 11), so that button starts at (74, 205). The body starts at (0, 0) and
// its point stays as it is.
TEST(Form1, APressOnADragControlSetsTheAnchorInThatControlsCoordinates) {
    Rig rig;
    struct Case {
        QPoint at;
        int x, y;
    };
    for (const Case& c :
         {Case{{30, 300}, 30, 300}, Case{{270, 150}, 84, 102}, Case{{100, 216}, 26, 11}}) {
        QTest::mousePress(&rig.form, Qt::MiddleButton, {}, c.at);
        QTest::mouseRelease(&rig.form, Qt::MiddleButton, {}, c.at);
        EXPECT_EQ(rig.h.st.MouseX, c.x);
        EXPECT_EQ(rig.h.st.MouseY, c.y);
    }
}

// The program reads its own copy of every committed picture, shape and icon file, so an
// installed program needs no assets folder beside it.
TEST(Pictures, TheProgramCarriesEveryCommittedAssetFileUnchanged) {
    namespace fs = std::filesystem;
    // With the variable set, AssetDir() would return a folder on disk and the comparison below
    // would say nothing about the files compiled in, so the test stops here.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("BRINDLEWICK_ASSETS"));
    const QDir own = AssetDir();
    // A path that starts with a colon belongs to Qt's resource system, that is, to the program
    // itself.
    EXPECT_TRUE(own.path().startsWith(QLatin1Char(':'))) << own.path().toStdString();
    int files = 0;
    for (const char* folder : {"pictures", "shape", "icons"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(BW_ASSET_DIR) / folder)) {
            if (!entry.is_regular_file()) continue;
            // The generic form has forward slashes on every platform, which is how Qt spells
            // paths, so the same text finds the compiled copy.
            const std::string rel = fs::relative(entry.path(), BW_ASSET_DIR).generic_string();
            SCOPED_TRACE(rel);
            QFile compiled(own.filePath(QString::fromStdString(rel)));
            ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string committed{std::istreambuf_iterator<char>(in), {}};
            // Compared inside EXPECT_TRUE, so a mismatch reports the file name from the trace
            // without printing two whole pictures.
            EXPECT_TRUE(compiled.readAll() == QByteArray::fromStdString(committed));
            ++files;
        }
    }
    // The loop passes trivially when it finds no files, so the count makes sure that it had
    // something to compare.
    EXPECT_GT(files, 90);
}

TEST(Pictures, BrindlewickAssetsNamesTheFolderReadInstead) {
    test::TempDir copy;
    qputenv("BRINDLEWICK_ASSETS", QByteArray::fromStdString(copy.path().string()));
    const QDir chosen = AssetDir();
    // Unset before anything is checked, because the other tests in this process call AssetDir()
    // and expect the compiled files.
    qunsetenv("BRINDLEWICK_ASSETS");
    EXPECT_EQ(chosen, QDir(QString::fromStdString(copy.path().string())));
}

// A missing or cut-off window shape stops the start like a damaged picture.
TEST(Pictures, ADamagedWindowShapeStopsTheLoadWithItsName) {
    namespace fs = std::filesystem;
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "cut off");
        test::TempDir copy;
        fs::copy(BW_ASSET_DIR, copy.path(), fs::copy_options::recursive);
        const fs::path shape = copy.path() / "shape" / "Mask2.bin";
        if (missing)
            fs::remove(shape);
        else
            fs::resize_file(shape, 700);
        // Only an AssetError is accepted. A load that returns normally reaches ADD_FAILURE, and an
        // exception of another type leaves the test body and fails it.
        try {
            LoadWindowShape(QDir(QString::fromStdString(copy.path().string())));
            ADD_FAILURE() << "loaded";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find("Mask2.bin"), std::string::npos) << e.what();
        }
    }
}

// Each case damages one file of a copy of the pictures; the load must stop naming it.
TEST(Pictures, ADamagedFileStopsTheLoadWithItsName) {
    namespace fs = std::filesystem;
    // A damage function gets the file to spoil and also the pictures folder, from which it can
    // take another picture to put in its place.
    struct Case {
        const char* file;
        std::function<void(const fs::path&, const fs::path& pictures)> damage;
        const char* says;
    };
    const auto cut = [](const fs::path& f, const fs::path&) {
        fs::resize_file(f, fs::file_size(f) / 2);
    };
    // Opening the stream for output empties the file first, so nothing of the old picture is left
    // behind the new text.
    const auto junk = [](const fs::path& f, const fs::path&) {
        std::ofstream(f, std::ios::binary) << "not a picture";
    };
    // The rows keep apart four kinds of trouble: unreadable data, a sound picture of the wrong
    // size, a missing file and a bitmap of the wrong format. For size, Puls_Time.jpg receives the
    // Left button's 52 x 22 picture where 30 x 14 is required.
    const Case cases[] = {
        {"Im_Base.jpg", cut, "damaged or cut off"},
        {"Im_Foto.jpg", junk, "damaged or cut off"},
        {"Puls_Time.jpg",
         [](const fs::path& f, const fs::path& dir) {
             fs::copy_file(dir / "Puls_Left.jpg", f, fs::copy_options::overwrite_existing);
         },
         "52 x 22 pixels instead of 30 x 14"},
        {"Puls_GameA.jpg", [](const fs::path& f, const fs::path&) { fs::remove(f); }, "missing"},
        {"Im_Nemico1A.bmp", cut, "damaged or cut off"},
        {"Im_Num8S.bmp",
         [](const fs::path& f, const fs::path& dir) {
             fs::copy_file(dir / "Im_Num8.bmp", f, fs::copy_options::overwrite_existing);
         },
         "14 x 22 pixels instead of 11 x 18"},
        {"Im_Lingua2.bmp",
         [](const fs::path& f, const fs::path&) {
             // Claims eight bits a pixel: not the two-colour format.
             std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
             // In a BMP file the bits per pixel are stored at byte 28, low byte first. The stream
             // is open for both reading and writing, which keeps the rest of the file as it was.
             s.seekp(28);
             s.put(8);
         },
         "not an uncompressed two-colour bitmap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh copy for every row, so that the load cannot stop at the damage of an earlier
        // one.
        test::TempDir copy;
        fs::copy(BW_ASSET_DIR, copy.path(), fs::copy_options::recursive);
        const fs::path pictures = copy.path() / "pictures";
        c.damage(pictures / c.file, pictures);
        try {
            LoadPictures(QDir(QString::fromStdString(copy.path().string())));
            ADD_FAILURE() << "loaded";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The self-check follows every tick (the scheduler's after-tick hook) and every event's
// handler, on the real-time driver.
TEST(QtDriver, TheSelfCheckFollowsEveryTickAndEveryEvent) {
    QtDriver driver;
    std::vector<std::string> order;
    Timer t(driver.scheduler(), 3, [&] {
        order.push_back("tick");
        // The size is read after this tick is added. The ticks come as entries 3, 5 and 7, and 7
        // is the first above 6, so the third tick stops the timer and its check becomes the eighth
        // and last entry.
        if (order.size() > 6) t.SetEnabled(false);
    });
    driver.SetSelfCheck([&] { order.push_back("check"); });
    driver.Dispatch([&] {
        t.SetEnabled(true);
        order.push_back("event");
    });
    // The ticks arrive through the real event loop, so the test has to run it; two seconds is the
    // limit, not the expected time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.Enabled(); }, 2000));
    EXPECT_EQ(order, (std::vector<std::string>{"event", "check", "tick", "check", "tick", "check",
                                               "tick", "check"}));
}

// The driver's clock is read to the nearest millisecond: rounded up, a tick would run up to
// a whole millisecond before it is due; cut off, up to one after.
TEST(QtDriver, ItsClockReadsTheNearestMillisecond) {
    struct Case {
        qint64 nanoseconds;
        Millis millis;
    };
    // The half goes up: 499,999 ns reads 0 and 500,000 ns reads 1. The last value is a whole day
    // plus 0.4 ms, which shows that large nanosecond counts keep their precision and do not
    // overflow.
    for (const Case c :
         {Case{0, 0}, Case{499'999, 0}, Case{500'000, 1}, Case{1'000'000, 1}, Case{1'000'001, 1},
          Case{1'499'999, 1}, Case{1'500'000, 2}, Case{86'400'000'400'000, 86'400'000}})
        EXPECT_EQ(NearestMillisecond(c.nanoseconds), c.millis) << c.nanoseconds;
}

}  // namespace
}  // namespace bw

// The tests need a main of their own because widgets can exist only while a QApplication does. The
// isolation comes first, since QApplication reads the environment as it is constructed.
int main(int argc, char** argv) {
    bw::test::IsolateFromCallersSession();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
