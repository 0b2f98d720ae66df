// The handheld's window as a user meets it: its picture, its outline and dragging it.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/click_through.h"
#include "e2e/expected_picture.h"
#include "e2e/x11_driver.h"
#include "support/temp_dir.h"

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

// Silent, and past the first run: PLAY is enabled and no notice comes.
Options playSilently() {
    Options o;
    o.settings = SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}});
    return o;
}

TEST(MainWindow, ComesIntoViewCentredWithEverySegmentLitAndEightsInTheReadout) {
    Program program(playSilently());
    const Window w = program.PlayThroughLauncher();
    EXPECT_EQ(w.geometry, QRect(242, 205, 540, 358));  // (1024 - 540) / 2, (768 - 358) / 2
    // The window exists before it is sure to be painted; a capture taken at once could show a
    // half-drawn picture, and the comparison allows no differing pixel.
    Sleep(300ms);
    const QImage screen = Screenshot();
    const QImage expected = ComposeExpected(DisplayAfterCreation());
    EXPECT_EQ(DifferingPixels(screen, w.geometry.topLeft(), expected, WindowShape()), 0);
    // And the picture really is the lit display: with every segment dark it would differ.
    PanelModel dark = DisplayAfterCreation();
    for (std::size_t i = 0; i < kSegmentCount; ++i) dark.SetLit(SegAt(i), false);
    EXPECT_GT(DifferingPixels(screen, w.geometry.topLeft(), ComposeExpected(dark), WindowShape()),
              2000);
}

TEST(MainWindow, ClicksOutsideTheOutlineReachTheWindowBeneath) {
    // The points are relative to the window, and the flag says whether a click there must pass
    // through. The true ones lie inside the 540 x 358 rectangle but outside the outline, so a
    // plain rectangular window would fail them; the false ones keep the outline from being cut too
    // small.
    ExpectClicksThrough(playSilently(), QSize(1024, 768),
                        {
                            {{2, 81}, true, "left slot of the first band"},
                            {{537, 105}, true, "right slot of the second band"},
                            {{1, 1}, true, "top-left rounded corner"},
                            {{538, 356}, true, "bottom-right rounded corner"},
                            {{30, 300}, false, "the body"},
                            {{5, 92}, false, "the edge between two slots"},
                        });
}

TEST(MainWindow, DraggingWithTheLeftButtonMovesTheWindowByThePointersDisplacement) {
    Program program(playSilently());
    const Window w = program.PlayThroughLauncher();
    struct Case {
        QPoint start;
        QPoint by;
        bool moves;
        const char* what;
    };
    // A press on Left or Set still drags the window like the body does; Game A is the one row here
    // where the same gesture must leave it in place.
    const Case cases[] = {
        {{30, 300}, {40, 25}, true, "the body"},
        {{270, 150}, {-35, 18}, true, "the display"},
        {{100, 216}, {22, -30}, true, "the Left button"},
        {{76, 76}, {15, 15}, true, "the Set button"},
        {{417, 75}, {30, 20}, false, "the Game A button"},
    };
    QPoint origin = w.geometry.topLeft();
    for (const Case& c : cases) {
        // The window stays where the previous case left it, so each start is taken from the
        // current origin. After the first row (242, 205) becomes (282, 230), and the second press
        // lands at (552, 380).
        const QPoint at = origin + c.start;
        MouseMove(at);
        MouseDown(1);
        // Stopping halfway gives the window two motions under one press. A drag that added the
        // whole distance from the press at each motion would overshoot, which a single jump would
        // not show.
        MouseMove(at + c.by / 2);
        MouseMove(at + c.by);
        MouseUp(1);
        Sleep(200ms);
        const QPoint now = GeometryOf(w.id).topLeft();
        EXPECT_EQ(now - origin, c.moves ? c.by : QPoint(0, 0)) << c.what;
        // Takes the measured position, not the expected one, so a failed case does not also throw
        // off the cases after it.
        origin = now;
    }
}

TEST(MainWindow, ARightButtonDragMovesNothing) {
    Program program(playSilently());
    const Window w = program.PlayThroughLauncher();
    // The same spot of the body that the left button can drag from, so the button alone makes the
    // difference.
    const QPoint at = w.geometry.topLeft() + QPoint(30, 300);
    MouseMove(at);
    MouseDown(3);
    MouseMove(at + QPoint(40, 40));
    MouseUp(3);
    Sleep(200ms);
    EXPECT_EQ(GeometryOf(w.id).topLeft(), w.geometry.topLeft());
    EXPECT_TRUE(program.Running());
}

TEST(MainWindow, ADamagedPictureStopsTheStartWithAMessageNamingTheFile) {
    test::TempDir assets;
    // The cases cut and delete files, so they work on a copy and leave the real assets whole for
    // the other tests.
    std::filesystem::copy(BW_ASSET_DIR, assets.path(), std::filesystem::copy_options::recursive);
    struct Case {
        const char* file;
        bool truncate;
    };
    for (const Case c :
         {Case{"pictures/Im_Nemico1A.bmp", true}, Case{"pictures/Puls_Time.jpg", false},
          Case{"shape/Mask2.bin", true}, Case{"pictures/Im_Foto.jpg", true}}) {
        const auto path = assets.path() / c.file;
        // Read in full before the damage, because the end of the loop writes it back: each case
        // then starts with one bad file, and the message can only be about that one.
        const std::string saved = [&] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        if (c.truncate)
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        else
            std::filesystem::remove(path);
        {
            Options o = playSilently();
            o.assets = assets.path();
            Program program(o);
            // The message box carries the same title as the handheld, so finding the title proves
            // little by itself; the width check below tells the two apart.
            const auto box = WaitForWindow(kMainTitle);
            ASSERT_TRUE(box) << c.file;
            EXPECT_LT(box->geometry.width(), 540) << "a message box, not the handheld";
            EXPECT_FALSE(FindWindow(kLauncherTitle)) << c.file;
            Focus(box->id);
            Key("Return");
            EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(1)) << c.file;
            EXPECT_NE(program.Stderr().find(c.file), std::string::npos) << program.Stderr();
        }
        std::ofstream(path, std::ios::binary) << saved;
    }
}

// Started in a folder of the user's, the program changes to its data folder; a relative
// BRINDLEWICK_ASSETS still names the folder beside the one it was started in.
TEST(MainWindow, ARelativeAssetFolderIsReadFromTheFolderTheProgramWasStartedIn) {
    test::TempDir start;
    std::filesystem::copy(BW_ASSET_DIR, start.path() / "art",
                          std::filesystem::copy_options::recursive);
    Options o = playSilently();
    o.workDir = start.path();
    o.env = {{"BRINDLEWICK_ASSETS", "art"}};
    {
        // First the intact copy: reaching the launcher shows that the relative name was resolved.
        // The block ends this program before its picture is damaged and a second one is started.
        Program program(o);
        EXPECT_TRUE(WaitForWindow(kLauncherTitle)) << program.Stderr();
        EXPECT_TRUE(program.Running());
    }
    // Its own damaged picture, not a missing one, stops the start: that folder is the one read.
    const auto picture = start.path() / "art" / "pictures" / "Im_Nemico1A.bmp";
    std::filesystem::resize_file(picture, std::filesystem::file_size(picture) / 2);
    Program program(o);
    const auto box = WaitForWindow(kMainTitle);
    ASSERT_TRUE(box) << program.Stderr();
    Focus(box->id);
    Key("Return");
    EXPECT_EQ(program.WaitForExit(5s), std::optional<int>(1));
    EXPECT_NE(program.Stderr().find("Im_Nemico1A.bmp"), std::string::npos) << program.Stderr();
    // Had the name been resolved against another folder, the picture could be reported as missing
    // and the file name check above would still pass.
    EXPECT_EQ(program.Stderr().find("missing"), std::string::npos) << program.Stderr();
}

}  // namespace
}  // namespace bw::e2e
