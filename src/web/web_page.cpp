/*
 * Carries requests and changes from the core out to the page's script, and page events back into
 * the core. Panel changes arrive through the observer hooks and only queue rectangles; Flush later
 * packs the pictures in them into one array of integers and paints. Mouse, touch and key events
 * become handler calls run through the dispatcher, so due timer ticks go first. A press remembers
 * its control until release, and a box keeps its callback until the page reports it closed. Once
 * EndProgram has run, input events no longer reach the core.
 */
#include "web/web_page.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "launcher/launcher.h"
#include "launcher/pointer.h"

namespace bw {

namespace {

// clang-format off
EM_JS(void, bw_page_select_sound, (int index), { Module.page.selectSound(index); });
EM_JS(void, bw_page_set_play_enabled, (int enabled), { Module.page.setPlayEnabled(!!enabled); });
EM_JS(void, bw_page_show, (int window), { Module.page.show(window); });
EM_JS(void, bw_page_hide, (int window), { Module.page.hide(window); });
EM_JS(int, bw_page_viewport_width, (), { return Module.page.viewport()[0]; });
EM_JS(int, bw_page_viewport_height, (), { return Module.page.viewport()[1]; });
EM_JS(int, bw_page_handheld_width, (), { return Module.page.handheldSize()[0]; });
EM_JS(int, bw_page_handheld_height, (), { return Module.page.handheldSize()[1]; });
EM_JS(void, bw_page_place, (int left, int top), { Module.page.place(left, top); });
EM_JS(void, bw_page_box, (int kind, int id, const char* caption, const char* text), {
    Module.page.box(kind, id, UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, bw_page_beep, (), { Module.page.beep(); });
EM_JS(void, bw_page_open_document, (const char* name), { Module.page.openDocument(UTF8ToString(name)); });
EM_JS(void, bw_page_open_link, (const char* url), { Module.page.openLink(UTF8ToString(url)); });
EM_JS(void, bw_page_end, (int status), { Module.page.end(status); });
// HEAP32 counts in 4-byte ints, hence the shift of the byte address: 4096 becomes index 1024. The
// subarray is a view of the module's memory, not a copy, so the script must finish with it before
// paint returns.
EM_JS(void, bw_page_paint, (const int* ops, int count), { Module.page.paint(HEAP32.subarray(ops >> 2, (ops >> 2) + count)); });
// clang-format on

constexpr int kNoticeBox = 0;
constexpr int kErrorBox = 1;

// Whether r lies wholly inside a rectangle already to be repainted.
bool covered(const std::vector<Rect>& rects, const Rect& r) {
    // One queued rectangle must contain r by itself; several that cover it jointly do not count.
    // Edges may touch: inside 0,0,10,10 a rectangle 2,2,8,8 is covered (2 + 8 = 10), while 3,3,8,8
    // is not (11).
    return std::any_of(rects.begin(), rects.end(), [&r](const Rect& d) {
        return r.left >= d.left && r.top >= d.top && r.left + r.width <= d.left + d.width &&
               r.top + r.height <= d.top + d.height;
    });
}

}  // namespace

std::uint16_t KeyCodeOf(const std::string& key) {
    if (key == "Control") return kKeyCtrl;
    if (key == "Alt") return kKeyAlt;
    if (key == "ArrowLeft") return kKeyLeft;
    if (key == "ArrowRight") return kKeyRight;
    return 0;
}

// Both references are kept, so the handheld and the dispatcher must outlive the page.
WebPage::WebPage(Handheld& handheld, Dispatcher& dispatcher)
    : handheld_(handheld), dispatcher_(dispatcher) {
    handheld_.panel.SetObserver(this);
    invalidate(kWindowRect);  // the first paint draws everything
}

// The handheld outlives the page, and its panel must not go on notifying a destroyed observer.
WebPage::~WebPage() {
    handheld_.panel.SetObserver(nullptr);
}

void WebPage::SelectSoundEntry(int index) {
    bw_page_select_sound(index);
}

void WebPage::SetPlayEnabled(bool enabled) {
    bw_page_set_play_enabled(enabled);
}

void WebPage::ShowWindow(ShellWindow window) {
    bw_page_show(static_cast<int>(window));
    if (window == ShellWindow::Handheld) Flush();  // its first paint comes with it
}

void WebPage::HideWindow(ShellWindow window) {
    bw_page_hide(static_cast<int>(window));
}

Extent WebPage::ScreenSize() const {
    return {bw_page_viewport_width(), bw_page_viewport_height()};
}

Extent WebPage::HandheldSize() const {
    return {bw_page_handheld_width(), bw_page_handheld_height()};
}

void WebPage::PlaceHandheld(Position topLeft) {
    placed_ = true;
    bw_page_place(topLeft.left, topLeft.top);
}

void WebPage::ViewportChanged(bool redraw) {
    // Until the handheld has been placed once, a resize moves nothing. The sizes are asked from
    // the page again each time, since its scale may have changed.
    if (placed_ && !ended_) PlaceHandheld(CentredPosition(ScreenSize(), HandheldSize()));
    if (!redraw) return;
    invalidate(kWindowRect);
    Flush();
}

void WebPage::showBox(int kind, const std::string& caption, const std::string& text,
                      std::function<void()> closed) {
    const int id = nextBox_++;
    // Stored before the page is told, so the id is already known whenever the close is reported.
    // Ids count up and are not reused.
    boxes_[id] = std::move(closed);
    bw_page_box(kind, id, caption.c_str(), text.c_str());
}

void WebPage::ShowNotice(const std::string& caption, const std::string& text,
                         std::function<void()> closed) {
    showBox(kNoticeBox, caption, text, std::move(closed));
}

void WebPage::ShowError(const std::string& caption, const std::string& text,
                        std::function<void()> closed) {
    showBox(kErrorBox, caption, text, std::move(closed));
}

void WebPage::BoxClosed(int id) {
    const auto it = boxes_.find(id);
    // An id already closed, or dropped when the program ended, is ignored.
    if (it == boxes_.end()) return;
    // Moved out and erased before the call: the callback may open another box or end the program,
    // which clears the map, without destroying the function that is running.
    const std::function<void()> closed = std::move(it->second);
    boxes_.erase(it);
    if (closed) closed();
}

void WebPage::Beep() {
    bw_page_beep();
}

void WebPage::OpenDocument(const std::string& fileName) {
    bw_page_open_document(fileName.c_str());
}

void WebPage::OpenLink(const std::string& url) {
    bw_page_open_link(url.c_str());
}

void WebPage::EndProgram(int status) {
    if (ended_) return;
    // The handheld's close releases sound, as the desktop's does.
    dispatcher_.Dispatch([this] { handheld_.SoundShutDown(); });
    // Set only after the sound is shut down, and before the driver is stopped. Clearing the boxes
    // makes a later close find no callback to run.
    ended_ = true;
    active_ = false;
    boxes_.clear();
    if (onEnd_) onEnd_();
    bw_page_end(status);
}

void WebPage::KeyDown(const std::string& key) {
    if (ended_) return;
    const std::uint16_t code = KeyCodeOf(key);
    // Auto-repeated presses pass: the core's latch makes them do nothing.
    dispatcher_.Dispatch([&] { handheld_.FormKeyDown(code); });
}

void WebPage::KeyUp(const std::string& key) {
    if (ended_) return;
    const std::uint16_t code = KeyCodeOf(key);
    dispatcher_.Dispatch([&] { handheld_.FormKeyUp(code); });
}

// The drag anchor is kept as on the desktop; a page's handheld stands centred in the
// viewport and is not dragged.
void WebPage::press(Control c, MouseButton button, int x, int y) {
    // Capturing locals by reference relies on Dispatch running the handler before it returns.
    dispatcher_.Dispatch([&] { PressControl(handheld_, c, button, x, y); });
}

void WebPage::release(Control c, MouseButton button) {
    dispatcher_.Dispatch([&] { ReleaseControl(handheld_, c, button); });
}

static std::optional<MouseButton> buttonOf(int button) {
    switch (button) {
        case 0: return MouseButton::Left;
        case 1: return MouseButton::Middle;
        case 2: return MouseButton::Right;
        default: return std::nullopt;
    }
}

void WebPage::PointerDown(int x, int y, int button) {
    if (ended_) return;
    // The first button down fixes the control for the others: with left held on one control, a
    // right press over another still goes to the first.
    if (!pressed_) pressed_ = ControlAt(handheld_.panel, x, y);
    if (const auto b = buttonOf(button)) press(*pressed_, *b, x, y);
}

void WebPage::PointerUp(int button, bool anyHeld) {
    // Copied first, because the last release both clears the field and needs its value. With left
    // and right held, releasing left keeps the control and releasing right then clears it. With no
    // control remembered, the release is dropped.
    const std::optional<Control> c = pressed_;
    if (!anyHeld) pressed_.reset();
    const auto b = buttonOf(button);
    if (ended_ || !b || !c) return;
    release(*c, *b);
}

void WebPage::MenuOpened() {
    // The menu takes the pointer, so the press that opened it gets no release here.
    pressed_.reset();
}

// On a touch screen the keys' buttons play too: a phone has no keys.
bool WebPage::TouchDown(int id, int x, int y) {
    if (ended_) return false;
    const Control c = ControlAt(handheld_.panel, x, y);
    std::uint16_t key = 0;
    switch (c) {
        case Control::Puls_GameA:
        case Control::Puls_GameB:
        case Control::Puls_Time: press(c, MouseButton::Left, x, y); break;
        case Control::Puls_Fire:
        case Control::Puls_Fire2: key = kKeyCtrl; break;
        case Control::Puls_Left: key = kKeyLeft; break;
        case Control::Puls_Right: key = kKeyRight; break;
        default: return false;
    }
    // Still 0 for the game and time buttons, which were pressed as a left click above.
    if (key) dispatcher_.Dispatch([&] { handheld_.FormKeyDown(key); });
    // Kept per finger, so two fingers can hold two keys, and each release goes to the control
    // first touched even if the finger slid off.
    touches_[id] = c;
    return true;
}

void WebPage::TouchUp(int id) {
    const auto it = touches_.find(id);
    if (it == touches_.end()) return;
    const Control c = it->second;
    touches_.erase(it);
    if (ended_) return;
    std::uint16_t key = 0;
    // Must mirror the cases in TouchDown: a key button missing here would be released as a left
    // click, leaving its key down.
    switch (c) {
        case Control::Puls_Fire:
        case Control::Puls_Fire2: key = kKeyCtrl; break;
        case Control::Puls_Left: key = kKeyLeft; break;
        case Control::Puls_Right: key = kKeyRight; break;
        default: release(c, MouseButton::Left); return;
    }
    dispatcher_.Dispatch([&] { handheld_.FormKeyUp(key); });
}

void WebPage::SegmentChanged(Seg s) {
    invalidate(Info(s).rect);
}

void WebPage::ButtonChanged(Button b) {
    invalidate(Info(b).rect);
}

// Earlier, smaller rectangles stay queued when a larger one is added; only the new one is tested.
void WebPage::invalidate(const Rect& r) {
    if (!covered(dirty_, r)) dirty_.push_back(r);
}

void WebPage::Flush() {
    // Usual after an event or tick that changed no picture.
    if (dirty_.empty()) return;
    // For each rectangle: its place and count, then each picture as kind, index, picture
    // and place.
    std::vector<int> ops;
    for (const Rect& clip : dirty_) {
        const std::vector<Drawn> drawn = PicturesIn(handheld_.panel, clip);
        // Five integers head each rectangle and seven follow per picture, so a rectangle with two
        // pictures takes 5 + 14 = 19. The script reads by position, so both sides must change
        // together.
        ops.insert(ops.end(), {clip.left, clip.top, clip.width, clip.height, int(drawn.size())});
        for (const Drawn& d : drawn)
            ops.insert(ops.end(), {int(d.kind), d.index, d.picture, d.at.left, d.at.top, d.at.width,
                                   d.at.height});
    }
    dirty_.clear();
    bw_page_paint(ops.data(), int(ops.size()));
}

}  // namespace bw
