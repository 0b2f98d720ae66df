// The handheld under an X11 compositing manager (xcompmgr, started and stopped by the
// test): some compositors draw a window's whole rectangle whatever its X shape (Xwayland
// under wlroots compositors), so the window has an alpha channel there and is transparent
// outside its outline. Xvfb itself honours the shape, so the test reads the window's own
// visual and buffer. Without a compositing manager nothing changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "e2e/click_through.h"
#include "e2e/expected_picture.h"
#include "e2e/x11_driver.h"

// Xlib's macros break Qt's headers: it comes after them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bw::e2e {
namespace {

using namespace std::chrono_literals;

// xcompmgr on the test's server, ready once it owns the screen's compositing selection.
class CompositingManager {
  public:
    explicit CompositingManager(Display* display) {
        char name[] = "xcompmgr";
        char* argv[] = {name, nullptr};
        std::vector<std::string> envStore = test::CurrentEnvironment();
        std::vector<char*> env;
        for (auto& e : envStore) env.push_back(e.data());
        env.push_back(nullptr);
        if (posix_spawnp(&pid_, name, nullptr, nullptr, argv, env.data()) != 0) pid_ = -1;
        const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
        for (int i = 0; i < 100 && XGetSelectionOwner(display, selection) == None; ++i) Sleep(50ms);
        running_ = XGetSelectionOwner(display, selection) != None;
    }
    ~CompositingManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    CompositingManager(const CompositingManager&) = delete;
    CompositingManager& operator=(const CompositingManager&) = delete;
    bool Running() const { return running_; }

  private:
    pid_t pid_ = -1;
    bool running_ = false;
};

struct Buffer {
    int depth = 0;
    int transparentOutside = 0, opaqueInside = 0;  // pixels of the window's own buffer
    int outside = 0, inside = 0;
};

// The alpha of the window's own pixels (all opaque for a visual without alpha), and its depth.
QImage windowAlpha(Display* display, const std::string& id, int* depth) {
    const ::Window window = std::stoul(id);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    *depth = attributes.depth;
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return {};
    QImage alpha(attributes.width, attributes.height, QImage::Format_Grayscale8);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            alpha.scanLine(y)[x] = *depth == 32 ? XGetPixel(image, x, y) >> 24 : 0xFF;
    XDestroyImage(image);
    return alpha;
}

// The window's visual depth and, for a 32-bit one, the alpha of its own pixels.
Buffer readBuffer(Display* display, const std::string& id) {
    Buffer b;
    const QImage alpha = windowAlpha(display, id, &b.depth);
    const QRegion shape = WindowShape();
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x) {
            const unsigned a = alpha.constScanLine(y)[x];
            if (shape.contains(QPoint(x, y))) {
                ++b.inside;
                b.opaqueInside += a == 0xFF;
            } else {
                ++b.outside;
                b.transparentOutside += a == 0;
            }
        }
    return b;
}

Options playSilently() {
    Options o;
    o.settings = SettingsWith({{"SoundMode", 2}, {"FirstRun", 1}});
    return o;
}

TEST(CompositingEndToEnd, UnderACompositingManagerTheWindowIsTransparentOutsideItsOutline) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const bool compositing : {false, true}) {
        SCOPED_TRACE(compositing ? "with xcompmgr" : "without a compositing manager");
        std::optional<CompositingManager> manager;
        if (compositing) {
            manager.emplace(display);
            ASSERT_TRUE(manager->Running()) << "xcompmgr did not take the selection";
        }
        Program program(playSilently());
        const Window w = program.PlayThroughLauncher();
        Sleep(300ms);
        const Buffer b = readBuffer(display, w.id);
        if (!compositing) {
            EXPECT_EQ(b.depth, 24) << "the screen's own visual, shaped by the X server";
            continue;
        }
        EXPECT_EQ(b.depth, 32);
        EXPECT_GT(b.outside, 1000) << "the slots and the rounded corners";
        EXPECT_EQ(b.transparentOutside, b.outside);
        EXPECT_EQ(b.opaqueInside, b.inside);
        // And the handheld looks as it does everywhere else.
        EXPECT_EQ(DifferingPixels(Screenshot(), w.geometry.topLeft(),
                                  ComposeExpected(DisplayAfterCreation()), WindowShape()),
                  0);
    }
    XCloseDisplay(display);
}

// At 2x the outline's rectangles would be a stair of 2-pixel steps: there the corner follows
// the smooth outline, partly covered pixels and all, and nothing shows outside the
// rectangles; clicks still go by the rectangles, the pixels the smooth line leaves clear too.
TEST(CompositingEndToEnd, AtTwoUnderACompositingManagerTheCornerIsSmoothAndClicksGoByTheOutline) {
    constexpr int kScale = 2, kCorner = 60 * kScale;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    CompositingManager manager(display);
    ASSERT_TRUE(manager.Running());
    Options atTwo = playSilently();
    atTwo.args = {"--scale", "2"};
    const QRegion shape = WindowShape(kScale);
    QImage alpha;
    int depth = 0;
    {
        Program program(atTwo);
        const Window w = program.PlayThroughLauncher();
        Sleep(300ms);
        alpha = windowAlpha(display, w.id, &depth);
    }
    ASSERT_EQ(depth, 32);
    ASSERT_EQ(alpha.size(), QSize(1080, 716));
    int drawnOutside = 0;
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x)
            drawnOutside += alpha.constScanLine(y)[x] != 0 && !shape.contains(QPoint(x, y));
    EXPECT_EQ(drawnOutside, 0);

    const Corner corner = MeasureCorner(shape, kCorner, kScale, [&](QPoint p) {
        const int a = alpha.constScanLine(p.y())[p.x()];
        return a == 0 ? 0 : a == 255 ? 2 : 1;
    });
    EXPECT_GE(corner.partly, kCorner) << "the corner's edge pixels partly covered";
    EXPECT_TRUE(corner.finer) << "the edge moves by less than a step somewhere";
    ASSERT_TRUE(corner.clear) << "a pixel of the rectangles left clear at the corner";
    const QPoint clear = *corner.clear;
    ExpectClicksThrough(
        atTwo, QSize(1280, 900),
        {
            {clear, false, "a pixel of the rectangles that the smooth line leaves clear"},
            {clear - QPoint(1, 0), true, "the pixel beside it, outside the rectangles"},
        });
    XCloseDisplay(display);
}

TEST(CompositingEndToEnd, UnderACompositingManagerClicksOutsideTheOutlineStillPassThrough) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    {
        CompositingManager manager(display);
        ASSERT_TRUE(manager.Running());
        ExpectClicksThrough(playSilently(), QSize(1024, 768),
                            {
                                {{2, 81}, true, "left slot of the first band"},
                                {{1, 1}, true, "top-left rounded corner"},
                                {{30, 300}, false, "the body"},
                            });
    }
    XCloseDisplay(display);
}

}  // namespace
}  // namespace bw::e2e
