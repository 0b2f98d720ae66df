/*
 * Builds and runs a top-level window whose layout is held in unscaled units and multiplied by a
 * whole-number scale wherever it reaches the screen. The constructor makes the window, then
 * derived classes add controls, pictures and frames, which are kept in lists so that a scale
 * change can place them again. Messages reach the object through a pointer stored in the window:
 * painting, label colours, cursors and link clicks are answered from those lists and maps, while
 * other control notifications and close requests go to the derived class. A DPI change runs
 * through the same placing code as the first layout.
 */
#include "windows/dialog_window.h"

#include "windows/monitor_dpi.h"
#include "windows/text.h"

namespace bw {

namespace {

constexpr wchar_t kDialogClass[] = L"BrindlewickDialog";

// The static initialiser runs once per process, so later windows reuse the class and their `proc`
// is ignored.
void registerClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.hIcon = LoadIconW(wc.hInstance, L"BRINDLEWICK");
        wc.lpszClassName = kDialogClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

DialogWindow::DialogWindow(const char* caption, DWORD style, DWORD exStyle, Rect clientSize,
                           HWND owner, Scaling scaling)
    : style_(style),
      exStyle_(exStyle),
      clientSize_(clientSize),
      shelf_(scaling.pictures),
      asked_(scaling.asked),
      scale_(scaling.scale) {
    registerClass(&DialogWindow::windowProc);
    // window_ is still null here, so outerSize() takes the DPI that MonitorDpi gives for no
    // window.
    const SIZE outer = outerSize();
    window_ = CreateWindowExW(exStyle, kDialogClass, Widen(caption).c_str(), style, 0, 0, outer.cx,
                              outer.cy, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Messages sent during CreateWindowExW find no pointer yet and get default handling, so no
    // virtual call is made before the derived class exists.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

DialogWindow::~DialogWindow() {
    // Cleared first, because DestroyWindow sends messages that would otherwise reach an object
    // whose derived part is already gone.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    // The controls went with their parent window, so none still uses these fonts.
    for (const Child& c : children_) DeleteObject(c.shownFont);
}

void DialogWindow::MoveTo(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE DialogWindow::OuterSize() const {
    RECT r;
    GetWindowRect(window_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Computes the size the current scale calls for, while OuterSize() measures the window as it
// stands. A 275 by 224 client area at scale 2 becomes 550 by 448 before caption and border are
// added.
SIZE DialogWindow::outerSize() const {
    return bw::OuterSize({clientSize_.width * scale_, clientSize_.height * scale_}, style_,
                         exStyle_, window_ ? MonitorDpi(window_) : MonitorDpi(nullptr));
}

// Turns left, top, width and height into scaled edges: {9, 9, 252, 84} at scale 2 gives left 18,
// top 18, right 522, bottom 186.
RECT DialogWindow::onWindow(const Rect& r) const {
    return {r.left * scale_, r.top * scale_, (r.left + r.width) * scale_,
            (r.top + r.height) * scale_};
}

// Puts a control at its place and in its font for the window's scale.
void DialogWindow::placeChild(std::size_t index) {
    Child& c = children_[index];
    const RECT r = onWindow(c.place);
    SetWindowPos(c.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A negative height asks for the character height rather than the cell's.
    HFONT font = CreateFontW(-c.font.pixels * scale_, 0, 0, 0, c.font.bold ? FW_BOLD : FW_NORMAL,
                             FALSE, c.font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, c.font.face);
    SendMessageW(c.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Deleted only after the control has its new font, since a control does not own the font it
    // draws with. On the first placing there is none to delete.
    if (c.shownFont) DeleteObject(c.shownFont);
    c.shownFont = font;
}

HWND DialogWindow::AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style,
                              Rect place, const FontSpec& font) {
    HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                   window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Stored before placing, because placeChild works by index; it also gives the control its real
    // size and first font.
    children_.push_back({control, place, font, nullptr});
    placeChild(children_.size() - 1);
    return control;
}

// Draws the window anew at `scale`: its size, its controls and fonts, its pictures. When
// the pictures cannot be decoded, it stays at the scale it has.
void DialogWindow::rescale(int scale) {
    if (scale == scale_ || !shelf_.Decodes(scale)) return;
    // Set before anything is measured, as outerSize(), onWindow() and placeChild() all read it.
    scale_ = scale;
    const SIZE outer = outerSize();
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < children_.size(); ++i) placeChild(i);
    ScaleChanged(scale_);
    InvalidateRect(window_, nullptr, TRUE);
}

// On another monitor, or when its DPI changes: the scale that monitor gives, at the place
// the system proposes.
void DialogWindow::moveToMonitor(WPARAM dpi, LPARAM proposed) {
    rescale(ScaleOnMonitor(asked_, DpiOf(dpi)));
    // Only the corner is used; the size comes from the window's own scale.
    const RECT& place = ProposedPlace(proposed);
    MoveTo(place.left, place.top);
}

HWND DialogWindow::AddLabel(const char* text, Rect place, const FontSpec& font, COLORREF colour,
                            DWORD align) {
    // A left-aligned label that does not fit runs on rather than wrapping.
    const DWORD style = align == SS_LEFT ? SS_LEFTNOWORDWRAP : align;
    HWND label = AddControl(L"STATIC", Widen(text).c_str(), style | SS_NOPREFIX, place, font);
    colours_[label] = colour;
    return label;
}

HWND DialogWindow::AddLink(const char* text, Rect place, const FontSpec& font, COLORREF colour,
                           std::function<void()> clicked) {
    FontSpec underlined = font;
    underlined.underline = true;
    // Without SS_NOTIFY a static control sends its parent no STN_CLICKED.
    HWND link = AddLabel(text, place, underlined, colour, SS_CENTER | SS_NOTIFY);
    links_[link] = std::move(clicked);
    SetCursorOf(link, IDC_HAND);
    return link;
}

// Keeps a pointer to member rather than a bitmap, so paint() can pick the same picture from
// whichever set fits the current scale.
void DialogWindow::AddPicture(Bitmap Pictures::*picture, Rect place) {
    pictures_.push_back({picture, place});
}

void DialogWindow::AddRaisedFrame(Rect place) {
    frames_.push_back(place);
}

void DialogWindow::SetCursorOf(HWND control, LPCWSTR cursor) {
    cursors_[control] = cursor;
}

void DialogWindow::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    HDC source = CreateCompatibleDC(dc);
    const Pictures& pictures = shelf_.At(scale_);
    for (const Picture& p : pictures_) {
        HGDIOBJ old = SelectObject(source, (pictures.*p.bitmap).get());
        const RECT r = onWindow(p.place);
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, SRCCOPY);
        // Puts the old bitmap back so that the picture is free to be selected again and is not
        // held when the DC is deleted.
        SelectObject(source, old);
    }
    DeleteDC(source);
    // Drawn after the pictures, so an edge shows on top where they overlap.
    for (const Rect& f : frames_) {
        RECT r = onWindow(f);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
    EndPaint(window_, &ps);
}

LRESULT CALLBACK DialogWindow::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT DialogWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: paint(); return 0;
        case WM_CTLCOLORSTATIC: {
            const auto found = colours_.find(reinterpret_cast<HWND>(l));
            if (found == colours_.end()) break;
            HDC dc = reinterpret_cast<HDC>(w);
            SetTextColor(dc, found->second);
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
        }
        case WM_SETCURSOR: {
            const auto found = cursors_.find(reinterpret_cast<HWND>(w));
            if (found == cursors_.end()) break;
            SetCursor(LoadCursorW(nullptr, found->second));
            return TRUE;
        }
        case WM_COMMAND: {
            HWND control = reinterpret_cast<HWND>(l);
            const auto link = links_.find(control);
            // Other notifications from a link, such as a double click, fall through to Command. A
            // null control means a menu or accelerator, which is ignored.
            if (link != links_.end() && HIWORD(w) == STN_CLICKED)
                link->second();
            else if (control)
                Command(control, HIWORD(w));
            return 0;
        }
        case WM_DPICHANGED: moveToMonitor(w, l); return 0;
        // Returns without default handling, which would destroy the window; AboutForm, for one,
        // just hides it.
        case WM_CLOSE: CloseAsked(); return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace bw
