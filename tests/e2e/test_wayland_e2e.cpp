// The program on a Wayland compositor (Weston): the handheld comes into view only at PLAY,
// nothing of its rectangle shows outside the outline, and pointer and keys work as on X11.
// Input goes through Weston's X11 back end nested in the test's X server.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/expected_picture.h"
#include "e2e/weston.h"
#include "e2e/x11_driver.h"
#include "shell/file_settings_store.h"

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

constexpr QSize kOutput(1200, 800);    // Weston's output, at the X server's top left
constexpr QPoint kOutside(1250, 850);  // a point of the X screen beyond that output
constexpr QPoint kPanel(1195, 16);     // on Weston's panel, where no window comes

Options onWayland(const Weston& weston, const std::string& settings) {
    Options o;
    o.settings = settings;
    o.env = {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", weston.Socket()}};
    return o;
}

std::string silent() {
    return SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}});
}

QImage picture(const char* name) {
    return QImage(QStringLiteral(BW_ASSET_DIR "/pictures/%1.jpg").arg(QLatin1String(name)));
}

QRegion whole(const QImage& image) {
    return QRegion(image.rect());
}

// The launcher's client area, found by its picture of the handheld.
template <typename Shot>
std::optional<QPoint> findLauncher(Shot shot, std::chrono::milliseconds timeout = 10s) {
    const QImage piccina = picture("Im_Piccina");
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (auto at = FindPicture(shot(), piccina, whole(piccina))) return *at - QPoint(27, 56);
        Sleep(200ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

std::optional<QPoint> findHandheld(const QImage& screen, const PanelModel& panel) {
    return FindPicture(screen, ComposeExpected(panel), WindowShape());
}

// Weston's nested output takes relative motion: the pointer enters it from outside first.
void clickOnOutput(QPoint at, int button = 1) {
    MouseMove(kOutside);
    MouseMove(at);
    Click(at, button);
}

// Weston draws its pointer where it last saw it: on the panel it hides no window.
void parkPointer() {
    MouseMove(kOutside);
    MouseMove(kPanel);
}

// Pixels of the title bar above a client area at `client` that are not its plain ground, in
// the span `fromRight` to `toRight` pixels from its right end: where a toolkit's bar would
// have its minimise, maximise and close boxes.
int marksInTitleBar(const QImage& screen, QPoint client, int width, int fromRight, int toRight) {
    const QRgb ground = screen.pixel(client + QPoint(2, -12));
    int marks = 0;
    for (int y = client.y() - 20; y < client.y() - 4; ++y)
        for (int x = client.x() + width - fromRight; x < client.x() + width - toRight; ++x)
            marks += screen.pixel(x, y) != ground;
    return marks;
}

TEST(Wayland, BeforePlayOnlyTheLauncherIsInViewWithNoBoxInItsTitleBar) {
    Weston weston(Weston::Backend::Headless, kOutput);
    Program program(onWayland(weston, silent()));
    const auto launcher = findLauncher([&] { return weston.Screenshot(); });
    ASSERT_TRUE(launcher) << program.Stderr();
    Sleep(500ms);
    const QImage screen = weston.Screenshot();
    EXPECT_GT(marksInTitleBar(screen, *launcher, 255, 200, 60), 20) << "the caption";
    EXPECT_EQ(marksInTitleBar(screen, *launcher, 255, 60, 2), 0) << "no box";
    EXPECT_FALSE(findHandheld(screen, DisplayAfterCreation()));
    // Nor any part of it: the body's unlit glass is nowhere but in the launcher's picture.
    const QImage body = picture("Im_Base");
    const QRgb glass = body.pixel(200, 240);
    int like = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) like += screen.pixel(x, y) == glass;
    EXPECT_LT(like, 2000) << "pixels of the handheld's glass colour";
    EXPECT_TRUE(program.Running());
}

class NestedWeston : public ::testing::Test {
  protected:
    Weston weston{Weston::Backend::NestedX11, kOutput};

    // Presses PLAY; the handheld's top left once it is in view.
    QPoint play() {
        const auto launcher = findLauncher([] { return Screenshot(); });
        if (!launcher) throw std::runtime_error("the launcher did not show");
        clickOnOutput(*launcher + QPoint(127, 325));
        return waitForHandheld(DisplayAfterCreation());
    }
    QPoint waitForHandheld(const PanelModel& panel) {
        parkPointer();
        const auto end = std::chrono::steady_clock::now() + 10s;
        do {
            if (auto at = findHandheld(Screenshot(), panel)) return *at;
            Sleep(200ms);
        } while (std::chrono::steady_clock::now() < end);
        throw std::runtime_error("the handheld did not come into view");
    }
};

// Weston fades its output in at the start: the desktop, once it has settled.
QImage settledDesktop() {
    QImage last = Screenshot();
    for (int i = 0; i < 50; ++i) {
        Sleep(100ms);
        QImage next = Screenshot();
        if (next == last) return next;
        last = next;
    }
    throw std::runtime_error("the desktop does not settle");
}

TEST_F(NestedWeston, AtPlayTheHandheldShowsEverySegmentLitAndNothingOutsideItsOutline) {
    parkPointer();
    const QImage desktop = settledDesktop();
    Program program(onWayland(weston, silent()));
    const QPoint o = play();  // found only where every pixel inside the outline is right
    const QImage screen = Screenshot();
    const QRegion outside = QRegion(0, 0, 540, 358) - WindowShape();
    int differing = 0, pixels = 0;
    for (const QRect& r : outside)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                ++pixels;
                const QRgb a = screen.pixel(o + QPoint(x, y)), b = desktop.pixel(o + QPoint(x, y));
                differing += std::abs(qGray(a) - qGray(b)) > 2;
            }
    EXPECT_GT(pixels, 1000) << "corners and slots";
    EXPECT_EQ(differing, 0) << "the desktop shows through corners and slots";
}

int stored(const Program& program, const char* name) {
    FileSettingsStore store(program.SettingsFile());
    store.Open("Software\\Quillmoss\\Brindlewick");
    return store.ReadInteger("", name, -99);
}

TEST_F(NestedWeston, PointerAndKeysWorkTheHandheld) {
    Program program(
        onWayland(weston, SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}, {"HiScoreA", 120}})));
    QPoint o = play();

    // A drag on the body: the compositor moves the window with the pointer.
    const QPoint by(80, 48);
    MouseMove(kOutside);
    MouseMove(o + QPoint(30, 300));
    MouseDown(1);
    for (int i = 1; i <= 8; ++i) MouseMove(o + QPoint(30, 300) + by * i / 8);
    MouseUp(1);
    const QPoint moved = waitForHandheld(DisplayAfterCreation());
    EXPECT_EQ(moved - o, by);
    o = moved;

    // Game A, then the right arrow moves the cat from the middle lane to the right.
    clickOnOutput(o + QPoint(417, 75));  // the clock comes on
    Sleep(200ms);
    Click(o + QPoint(417, 75));  // Game A starts; the controls work 3 s later
    Sleep(3300ms);
    MouseMove(o + QPoint(270, 150));  // keys go to the window under the pointer
    auto lanes = [&] {
        const QImage s = Screenshot();
        return std::vector<double>{LitShare(s, o, Seg::Im_Omino1), LitShare(s, o, Seg::Im_Omino2),
                                   LitShare(s, o, Seg::Im_Omino3)};
    };
    EXPECT_GT(lanes()[1], 0.99) << "the cat in the middle lane";
    Key("Right");
    Sleep(300ms);
    const auto after = lanes();
    EXPECT_GT(after[2], 0.99) << "the cat in the right lane";
    EXPECT_LT(after[1], 0.5);

    // The right-click menu: past About, the readme and the two disabled items to the reset.
    Click(o + QPoint(30, 300), 3);
    Sleep(500ms);
    for (int i = 0; i < 3; ++i) Key("Down");
    Key("Return");
    Sleep(500ms);
    EXPECT_EQ(stored(program, "HiScoreA"), 0) << "Reset Hiscores chosen from the menu";

    // F1: the about window, with a close box only, which hides it.
    Key("F1");
    parkPointer();
    const QImage banner = picture("Im_Foto");
    const QRegion inFrame(banner.rect().adjusted(2, 2, -2, -2));  // the bevel lies on its rim
    std::optional<QPoint> about;
    for (int i = 0; i < 25 && !about; ++i, Sleep(200ms))
        if (auto at = FindPicture(Screenshot(), banner, inFrame)) about = *at - QPoint(9, 9);
    ASSERT_TRUE(about) << "the about window";
    const QImage shown = Screenshot();
    EXPECT_GT(marksInTitleBar(shown, *about, 275, 24, 2), 10) << "the close box";
    EXPECT_EQ(marksInTitleBar(shown, *about, 275, 80, 26), 0) << "no other box";
    clickOnOutput(*about + QPoint(275 - 14, -12));
    parkPointer();
    Sleep(500ms);
    EXPECT_FALSE(FindPicture(Screenshot(), banner, inFrame)) << "closed";
    EXPECT_TRUE(program.Running());
}

// At 2x the handheld's corner follows the smooth outline, not the rectangles' 2-pixel stair:
// the compositor blends partly covered pixels with the desktop and shows nothing of the
// window outside the rectangles, and a right click on a pixel of the rectangles that the line
// leaves clear still reaches the handheld (its menu opens), one beside it the desktop.
TEST_F(NestedWeston, AtTwoTheCornerIsSmoothAndClicksGoByTheOutline) {
    constexpr int kScale = 2, kCorner = 60 * kScale;
    parkPointer();
    const QImage desktop = settledDesktop();
    Options atTwo = onWayland(weston, silent());
    atTwo.args = {"--scale", "2"};
    Program program(atTwo);
    const QImage piccina = picture("Im_Piccina@2x");
    std::optional<QPoint> launcher;
    for (int i = 0; i < 50 && !launcher; ++i, Sleep(200ms))
        if (auto at = FindPicture(Screenshot(), piccina, whole(piccina)))
            launcher = *at - QPoint(27, 56) * kScale;
    ASSERT_TRUE(launcher) << program.Stderr();
    clickOnOutput(*launcher + QPoint(127, 325) * kScale);
    parkPointer();
    // Found by its inside, away from the edge that the outline's blending changes.
    const QImage expected = ComposeExpected(DisplayAfterCreation(), kScale);
    const QRegion inside(QRect(kCorner, kCorner, expected.width() - 2 * kCorner,
                               expected.height() - 2 * kCorner));
    std::optional<QPoint> o;
    for (int i = 0; i < 50 && !o; ++i, Sleep(200ms)) o = FindPicture(Screenshot(), expected, inside);
    ASSERT_TRUE(o) << "the handheld at 2x";
    Sleep(300ms);
    const QImage screen = Screenshot();
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const auto clearAt = [&](QPoint p) { return near(screen.pixel(*o + p), desktop.pixel(*o + p)); };

    const QRegion shape = WindowShape(kScale);
    int drawnOutside = 0;
    for (const QRect& r : QRegion(expected.rect()) - shape)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) drawnOutside += !clearAt(QPoint(x, y));
    EXPECT_EQ(drawnOutside, 0) << "pixels of the window outside the rectangles";

    const Corner corner = MeasureCorner(shape, kCorner, kScale, [&](QPoint p) {
        return clearAt(p) ? 0 : near(screen.pixel(*o + p), expected.pixel(p)) ? 2 : 1;
    });
    EXPECT_GE(corner.partly, kCorner) << "the corner's edge pixels partly covered";
    EXPECT_TRUE(corner.finer) << "the edge moves by less than a step somewhere";
    ASSERT_TRUE(corner.clear) << "a pixel of the rectangles left clear at the corner";
    const QPoint clear = *corner.clear;

    // A right click that reaches the handheld opens its menu (seen as a large change of the
    // screen, wherever the menu fits); one that does not reaches the desktop, which shows none.
    const auto opensMenu = [&](QPoint at) {
        const QImage before = Screenshot();
        clickOnOutput(*o + at, 3);
        Sleep(500ms);
        const QImage after = Screenshot();
        int changed = 0;
        for (int y = 0; y < after.height(); y += 2)
            for (int x = 0; x < after.width(); x += 2) changed += !near(after.pixel(x, y), before.pixel(x, y));
        const bool shown = changed > 1500;
        if (shown) Key("Escape");  // closes the menu (on the handheld it would end the program)
        parkPointer();
        Sleep(300ms);
        return shown;
    };
    const struct {
        QPoint at;
        bool inside;
        const char* what;
    } clicks[] = {
        {clear, true, "a pixel of the rectangles that the smooth line leaves clear"},
        {clear - QPoint(1, 0), false, "the pixel beside it, outside the rectangles"},
        {{4, 4}, false, "the top-left corner"},
        {{900, 640}, true, "the body, bottom right"},
        {{1075, 711}, false, "the bottom-right corner"},
    };
    for (const auto& c : clicks) {
        ASSERT_EQ(shape.contains(c.at), c.inside) << c.what;
        EXPECT_EQ(opensMenu(c.at), c.inside) << c.what;
    }
    EXPECT_TRUE(program.Running());
}

// A title bar of the program's own drawing: a run of its ground at least `minWidth` long,
// its bottom line a little below.
std::optional<QRect> findOwnTitleBar(const QImage& s, int minWidth) {
    const QRgb ground = qRgb(0xe6, 0xe6, 0xe6), line = qRgb(0xb0, 0xb0, 0xb0);
    for (int y = 0; y + 30 < s.height(); ++y)
        for (int x = 0; x < s.width();) {
            int end = x;
            while (end < s.width() && s.pixel(end, y) == ground) ++end;
            if (end - x >= minWidth)
                for (int below = y + 1; below < y + 30; ++below)
                    if (s.pixel(x + 5, below) == line && s.pixel(end - 5, below) == line)
                        return QRect(x, y, end - x, below - y + 1);
            x = std::max(end, x + 1);
        }
    return std::nullopt;
}

// The first-run notice that follows PLAY is a message box: it gets the same title bar.
TEST_F(NestedWeston, TheFirstRunNoticeHasTheProgramsOwnTitleBarWhoseCloseBoxCloses) {
    Program program(onWayland(weston, SettingsWith({{"SoundMode", 2}})));
    const auto launcher = findLauncher([] { return Screenshot(); });
    ASSERT_TRUE(launcher) << program.Stderr();
    clickOnOutput(*launcher + QPoint(127, 325));
    parkPointer();
    std::optional<QRect> bar;
    QImage shown;
    for (int i = 0; i < 50 && !bar; ++i, Sleep(200ms)) {
        shown = Screenshot();
        if (!findLauncher([&] { return shown; }, 0ms)) bar = findOwnTitleBar(shown, 150);
    }
    ASSERT_TRUE(bar) << "the notice with the program's title bar";
    const QPoint client = bar->bottomLeft() + QPoint(0, 1);
    EXPECT_GT(marksInTitleBar(shown, client, bar->width(), bar->width() / 2 + 40, bar->width() / 2 - 40), 20)
        << "the caption";
    EXPECT_GT(marksInTitleBar(shown, client, bar->width(), 24, 2), 10) << "the close box";
    clickOnOutput(client + QPoint(bar->width() - 14, -12));
    parkPointer();
    waitForHandheld(DisplayAfterCreation());  // in full view again, the notice gone
    EXPECT_FALSE(findOwnTitleBar(Screenshot(), 150)) << "the notice is still there";
    EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace bw::e2e
