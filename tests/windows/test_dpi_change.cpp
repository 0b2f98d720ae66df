// The windows taken to a monitor of another DPI, as the system tells them with WM_DPICHANGED:
// the real handheld, launcher and about window of this process, wired as the start-up wires
// them, judged from outside by their size and place, the handheld's region and tooltips, the
// dialogs' controls and fonts, and the pixels they paint. Wine gives every monitor its one
// DPI and never sends the message itself, so the tests send it as the system would.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <objbase.h>
#include <winternl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/region_data.h"
#include "core/random.h"
#include "core/wall_clock.h"
#include "game/handheld.h"
#include "panel/controls.h"
#include "windows/about_form.h"
#include "windows/form1.h"
#include "windows/pictures.h"
#include "windows/registry_store.h"
#include "windows/registry_test_key.h"
#include "windows/splash_form.h"
#include "windows/wave_sound_library.h"
#include "windows/win_driver.h"
#include "windows/window_shape_points.h"

namespace bw {
namespace {

using test::TestKey;

// The real registry store, the program's key moved below the test's own, so that no run
// touches the settings of the prefix's program.
class StoreBelowTestKey final : public SettingsStore {
  public:
    explicit StoreBelowTestKey(const TestKey& key) : root_(key.Path()) {}
    void Open(const std::string& keyPath) override { store_.Open(root_ + "\\" + keyPath); }
    int ReadInteger(const std::string& section, const std::string& name,
                    int defaultValue) override {
        return store_.ReadInteger(section, name, defaultValue);
    }
    void WriteInteger(const std::string& section, const std::string& name, int value) override {
        store_.WriteInteger(section, name, value);
    }

  private:
    std::string root_;
    RegistrySettingsStore store_;
};

// The program's windows as the start-up makes them, over the real driver, sound library and
// registry; a fixed seed and the system's clock.
struct Program {
    Program(PictureShelf& pictures, std::optional<int> asked, int scale)
        : store(key),
          handheld({driver.scheduler(), random, wallClock, sound, store}),
          form1(handheld, driver, pictures, asked, scale),
          about({pictures, asked, scale}, form1.Handle()),
          splash(handheld, driver, form1, about, {pictures, asked, scale}) {
        for (HWND w : {form1.Handle(), about.Handle(), splash.Handle()})
            ShowWindow(w, SW_SHOWNOACTIVATE);
    }
    ~Program() {
        // The handheld's window ends the message loop as it goes: not that of the next test.
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    TestKey key;
    WinDriver driver;
    SystemWallClock wallClock;
    SplitMixRandom random{1};
    WaveSoundLibrary sound;
    StoreBelowTestKey store;
    Handheld handheld;
    Form1 form1;
    AboutForm about;
    SplashForm splash;
};

// One move: to a monitor of `dpi`, at the place the system proposes there; the scale the
// windows are then drawn at.
struct Step {
    int dpi;
    POINT at;
    int scale;
};

struct Journey {
    const char* name;
    std::optional<int> asked;
    int start;
    std::vector<Step> steps;
};

const Journey kJourneys[] = {
    {"each monitor's own scale",
     std::nullopt,
     1,
     {{192, {40, 30}, 2}, {96, {300, 200}, 1}, {288, {20, 10}, 3}, {144, {60, 50}, 2}}},
    {"a scale asked for holds on every monitor",
     2,
     2,
     {{96, {300, 200}, 2}, {288, {20, 10}, 2}, {192, {40, 30}, 2}}},
};

// What the system sends a window that a move took to a monitor of `dpi`: the place it
// proposes there, the window's size scaled by the two monitors' ratio.
void sendDpiChanged(HWND window, int fromDpi, const Step& step) {
    RECT now;
    GetWindowRect(window, &now);
    RECT proposed{step.at.x, step.at.y, step.at.x + MulDiv(now.right - now.left, step.dpi, fromDpi),
                  step.at.y + MulDiv(now.bottom - now.top, step.dpi, fromDpi)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi),
                 reinterpret_cast<LPARAM>(&proposed));
}

RECT scaled(const Rect& r, int scale) {
    return {r.left * scale, r.top * scale, (r.left + r.width) * scale, (r.top + r.height) * scale};
}

std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// 0xRRGGBB pixels of width x height, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> at;
    std::uint32_t operator()(int x, int y) const { return at[y * width + x] & 0xFFFFFF; }
};

Pixels pixelsOf(HBITMAP bitmap) {
    DIBSECTION dib{};
    GetObjectW(bitmap, sizeof(dib), &dib);
    const auto* p = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    return {dib.dsBm.bmWidth, dib.dsBm.bmHeight, {p, p + dib.dsBm.bmWidth * dib.dsBm.bmHeight}};
}

// The part of the window's client area that lies on the screen, in client coordinates. Wine
// keeps a window's pixels only there, and its screen is that of the first program of the
// prefix, which the tests running beside this one share: a window at 3x reaches beyond it.
RECT onScreen(HWND window) {
    RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&screen), 2);
    return screen;
}

// One 0xRRGGBB pixel of a picture (a top-down 32-bit DIB section).
std::uint32_t pixelAt(HBITMAP bitmap, int x, int y) {
    DIBSECTION dib{};
    GetObjectW(bitmap, sizeof(dib), &dib);
    const auto* row = static_cast<const std::uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// What the window's client area shows, painted now, read from the window's own DC. Under
// Wine that DC draws into the window's surface, the very pixels Wine puts on the X screen;
// PrintWindow would only ask the window for WM_PRINTCLIENT, which it does not paint.
Pixels shownBy(HWND window) {
    UpdateWindow(window);
    RECT client;
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, copy);
    HDC shown = GetDC(window);
    BitBlt(memory, 0, 0, client.right, client.bottom, shown, 0, 0, SRCCOPY);
    ReleaseDC(window, shown);
    SelectObject(memory, old);
    DeleteDC(memory);
    Pixels pixels = pixelsOf(copy);
    DeleteObject(copy);
    return pixels;
}

struct TooltipSearch {
    HWND owner, found;
};

BOOL CALLBACK findTooltip(HWND window, LPARAM l) {
    auto* search = reinterpret_cast<TooltipSearch*>(l);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == TOOLTIPS_CLASSW && GetWindow(window, GW_OWNER) == search->owner)
        search->found = window;
    return !search->found;
}

// The tooltip window that shows the hints of `owner`'s controls.
HWND tooltipOf(HWND owner) {
    TooltipSearch search{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class TheWindowsOnAnotherMonitor : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                            ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        shelf = new PictureShelf;
    }
    static void TearDownTestSuite() {
        delete shelf;
        CoUninitialize();
    }
    static PictureShelf* shelf;
};
PictureShelf* TheWindowsOnAnotherMonitor::shelf = nullptr;

// The handheld at `scale` on the screen at `at`: its size, its outline, its hints' places.
void expectHandheldAt(HWND window, POINT at, int scale) {
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(text(outer), text({at.x, at.y, at.x + kWindowRect.width * scale,
                                 at.y + kWindowRect.height * scale}));

    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, shape), ERROR);
    RECT box;
    GetRgnBox(shape, &box);
    EXPECT_EQ(text(box), text({kRegionBound.left * scale, kRegionBound.top * scale,
                               kRegionBound.right * scale, kRegionBound.bottom * scale}));
    for (const test::ShapePoint& p : test::kShapePoints)
        for (int d : {0, scale - 1})
            EXPECT_EQ(PtInRegion(shape, p.x * scale + d, p.y * scale + d) != 0, p.inside)
                << "at " << p.x << ", " << p.y << " + " << d;
    DeleteObject(shape);

    HWND tooltip = tooltipOf(window);
    ASSERT_NE(tooltip, nullptr);
    const int tools = static_cast<int>(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_GT(tools, 0);
    for (int i = 0; i < tools; ++i) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        ASSERT_TRUE(SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)));
        const Control c = static_cast<Control>(tool.uId);
        EXPECT_EQ(text(tool.rect), text(scaled(RectOf(c), scale))) << HintOf(c);
    }
}

// The pixel a user should see at the window's (x, y): the pictures drawn for `scale` that
// cover it, bottom first; a segment's black over what lies beneath.
std::uint32_t expectedPixel(const std::vector<Drawn>& drawn, const Pictures& pictures, int x, int y,
                            int scale) {
    std::uint32_t pixel = 0;
    for (const Drawn& d : drawn) {
        const int px = x - d.at.left * scale, py = y - d.at.top * scale;
        switch (d.kind) {
            case Drawn::Kind::Body: pixel = pixelAt(pictures.base.get(), x, y); break;
            case Drawn::Kind::Button:
                pixel = pixelAt(pictures.buttons[d.index].get(), px, py);
                break;
            case Drawn::Kind::Segment:
                pixel &= pixelAt(pictures.segments[d.picture].get(), px, py);
                break;
        }
    }
    return pixel;
}

// The handheld's pixels at `scale`, on a grid of its own pixels inside the outline (the
// body, the buttons and the lit LCD), as the pictures drawn for that scale give them.
void expectHandheldPainted(HWND window, const PanelModel& panel, const Pictures& pictures,
                           int scale) {
    const Pixels shown = shownBy(window);
    ASSERT_EQ(shown.width, kWindowRect.width * scale);
    ASSERT_EQ(shown.height, kWindowRect.height * scale);
    const Region outline = LoadWindowShape(1);
    const RECT visible = onScreen(window);
    int compared = 0, wrong = 0, onSegments = 0;
    for (int y = 1; y < kWindowRect.height; y += 5)
        for (int x = 1; x < kWindowRect.width; x += 7) {
            if (!PtInRegion(outline.get(), x, y)) continue;
            const std::vector<Drawn> drawn = PicturesIn(panel, {x, y, 1, 1});
            onSegments += drawn.back().kind == Drawn::Kind::Segment;
            for (int d : {0, scale - 1}) {
                const int wx = x * scale + d, wy = y * scale + d;
                if (!PtInRect(&visible, {wx, wy})) continue;
                const std::uint32_t expected = expectedPixel(drawn, pictures, wx, wy, scale);
                ++compared;
                if (shown(wx, wy) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << wx << ", " << wy << " is " << std::hex
                                  << shown(wx, wy) << " instead of " << expected;
            }
        }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(onSegments, 10) << "the grid meets the lit LCD";
    EXPECT_EQ(wrong, 0) << "of " << compared;
}

TEST_F(TheWindowsOnAnotherMonitor, TheHandheldIsDrawnAnewForTheMonitorsScale) {
    for (const Journey& journey : kJourneys) {
        SCOPED_TRACE(journey.name);
        Program program(*shelf, journey.asked, journey.start);
        HWND window = program.form1.Handle();
        int dpi = kBaseDpi * journey.start;
        for (const Step& step : journey.steps) {
            SCOPED_TRACE("to " + std::to_string(step.dpi) + " dpi");
            sendDpiChanged(window, dpi, step);
            dpi = step.dpi;
            expectHandheldAt(window, step.at, step.scale);
            expectHandheldPainted(window, program.handheld.panel, shelf->At(step.scale),
                                  step.scale);
        }
    }
}

// A dialog's control as the user sees it: its place in the client area, its font.
struct ShownControl {
    HWND control;
    RECT place;
    HFONT font;
    LONG fontHeight;  // the character height, negative as CreateFont takes it
    bool isList;      // a drop-down list, whose height its font decides
};

std::vector<ShownControl> controlsOf(HWND dialog) {
    std::vector<ShownControl> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        auto* font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
        LOGFONTW shown{};
        GetObjectW(font, sizeof(shown), &shown);
        wchar_t name[32] = {};
        GetClassNameW(c, name, 32);
        controls.push_back({c, r, font, shown.lfHeight, std::wstring(name) == L"ComboBox"});
    }
    return controls;
}

struct DialogCase {
    const char* name;
    HWND (*window)(const Program&);
    SIZE client;  // at 1x
    Bitmap Pictures::*picture;
    POINT pictureAt;  // at 1x, in the client area
};

const DialogCase kDialogs[] = {
    {"the launcher",
     [](const Program& p) { return p.splash.Handle(); },
     {255, 348},
     &Pictures::piccina,
     {27, 56}},
    {"the about window",
     [](const Program& p) { return p.about.Handle(); },
     {275, 224},
     &Pictures::foto,
     {9, 9}},
};

// The dialog's picture as painted at `scale`, on a grid of its pixels inside the edges (the
// about window's raised frame draws its lines over them).
void expectPicturePainted(HWND window, HBITMAP picture, POINT at, int scale) {
    const Pixels shown = shownBy(window);
    const Pixels drawn = pixelsOf(picture);
    const RECT visible = onScreen(window);
    int compared = 0, wrong = 0;
    for (int y = 2; y < drawn.height - 2; y += 5)
        for (int x = 2; x < drawn.width - 2; x += 7) {
            if (!PtInRect(&visible, {at.x * scale + x, at.y * scale + y})) continue;
            ++compared;
            const std::uint32_t p = shown(at.x * scale + x, at.y * scale + y);
            if (p != drawn(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "picture pixel " << x << ", " << y << " is " << std::hex << p
                              << " instead of " << drawn(x, y);
        }
    EXPECT_GT(compared, 500);
    EXPECT_EQ(wrong, 0) << "of " << compared;
}

// The launcher and the about window: their client areas, every control's place and font,
// and their pictures, all at the monitor's scale; the fonts they no longer show, freed.
TEST_F(TheWindowsOnAnotherMonitor, TheDialogsAreDrawnAnewForTheMonitorsScale) {
    for (const Journey& journey : kJourneys)
        for (const DialogCase& dialog : kDialogs) {
            SCOPED_TRACE(std::string(journey.name) + ", " + dialog.name);
            Program program(*shelf, journey.asked, journey.start);
            HWND window = dialog.window(program);
            const std::vector<ShownControl> first = controlsOf(window);
            ASSERT_FALSE(first.empty());
            std::vector<ShownControl> before = first;
            int dpi = kBaseDpi * journey.start, scale = journey.start;
            for (const Step& step : journey.steps) {
                SCOPED_TRACE("to " + std::to_string(step.dpi) + " dpi");
                sendDpiChanged(window, dpi, step);
                RECT outer, client;
                GetWindowRect(window, &outer);
                GetClientRect(window, &client);
                EXPECT_EQ(outer.left, step.at.x);
                EXPECT_EQ(outer.top, step.at.y);
                EXPECT_EQ(client.right, dialog.client.cx * step.scale);
                EXPECT_EQ(client.bottom, dialog.client.cy * step.scale);

                const std::vector<ShownControl> now = controlsOf(window);
                ASSERT_EQ(now.size(), first.size());
                for (std::size_t i = 0; i < now.size(); ++i) {
                    const RECT& was = first[i].place;
                    const RECT& is = now[i].place;
                    const auto at = [&](LONG v) { return v / journey.start * step.scale; };
                    EXPECT_EQ(is.left, at(was.left)) << i;
                    EXPECT_EQ(is.top, at(was.top)) << i;
                    EXPECT_EQ(is.right, at(was.right)) << i;
                    if (!now[i].isList) {
                        EXPECT_EQ(is.bottom, at(was.bottom)) << i;
                    }
                    EXPECT_EQ(now[i].fontHeight, at(first[i].fontHeight)) << i;
                    if (step.scale == scale) {
                        EXPECT_EQ(now[i].font, before[i].font) << i;
                    } else {
                        EXPECT_EQ(GetObjectType(before[i].font), 0u) << i << "'s old font";
                    }
                }
                expectPicturePainted(window, (shelf->At(step.scale).*dialog.picture).get(),
                                     dialog.pictureAt, step.scale);
                dpi = step.dpi;
                scale = step.scale;
                before = now;
            }
        }
}

// The GDI objects this process holds. Wine does not count them for GetGuiResources (it
// fails with ERROR_CALL_NOT_IMPLEMENTED); its 64-bit processes have the handle table, laid
// out as Windows' own, where the process block's GdiSharedHandleTable points, each live
// entry with its type. None where neither tells.
std::optional<int> gdiObjects() {
    if (const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return int(n);
#ifdef _WIN64
    constexpr std::size_t kTableAt = 0xF8, kEntries = 0x10000, kEntrySize = 24, kTypeAt = 14;
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation, &basic,
                                  sizeof(basic), nullptr) != 0)
        return std::nullopt;
    const auto* process = reinterpret_cast<const std::uint8_t*>(basic.PebBaseAddress);
    const auto* table = *reinterpret_cast<const std::uint8_t* const*>(process + kTableAt);
    if (!table) return std::nullopt;
    int live = 0;
    for (std::size_t i = 0; i < kEntries; ++i) live += table[i * kEntrySize + kTypeAt] != 0;
    return live;
#else
    return std::nullopt;
#endif
}

// Every rescale makes a region, a picture buffer and fonts anew: the ones they replace go.
TEST_F(TheWindowsOnAnotherMonitor, RoundTripsLeaveNoGdiObjectsBehind) {
    Program program(*shelf, std::nullopt, 1);
    const HWND windows[] = {program.form1.Handle(), program.splash.Handle(),
                            program.about.Handle()};
    const Step trip[] = {{192, {40, 30}, 2}, {288, {20, 10}, 3}, {96, {300, 200}, 1}};
    const auto roundTrip = [&] {
        for (HWND w : windows) {
            int dpi = kBaseDpi;
            for (const Step& step : trip) {
                sendDpiChanged(w, dpi, step);
                dpi = step.dpi;
                shownBy(w);
            }
        }
    };
    roundTrip();  // each scale's pictures are decoded at its first use, and kept
    const std::optional<int> before = gdiObjects();
    if (!before) GTEST_SKIP() << "this system counts no GDI objects for the process";
    EXPECT_GT(*before, 0);
    for (int i = 0; i < 3; ++i) roundTrip();
    EXPECT_EQ(gdiObjects(), before);
}

}  // namespace
}  // namespace bw
