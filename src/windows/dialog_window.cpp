#include "windows/dialog_window.h"

#include "windows/text.h"

namespace bw {

namespace {

constexpr wchar_t kDialogClass[] = L"BrindlewickDialog";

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
                           HWND owner) {
    registerClass(&DialogWindow::windowProc);
    RECT outer{0, 0, clientSize.width, clientSize.height};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    window_ = CreateWindowExW(exStyle, kDialogClass, Widen(caption).c_str(), style, 0, 0,
                              outer.right - outer.left, outer.bottom - outer.top, owner, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

DialogWindow::~DialogWindow() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    for (HFONT f : fonts_) DeleteObject(f);
}

void DialogWindow::MoveTo(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE DialogWindow::OuterSize() const {
    RECT r;
    GetWindowRect(window_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

HFONT DialogWindow::fontOf(const FontSpec& font) {
    // A negative height asks for the character height rather than the cell's.
    HFONT f = CreateFontW(-font.pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                          font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, font.face);
    fonts_.push_back(f);
    return f;
}

HWND DialogWindow::AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style,
                              Rect place, const FontSpec& font) {
    HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, place.left,
                                   place.top, place.width, place.height, window_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(font)), FALSE);
    return control;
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
    HWND link = AddLabel(text, place, underlined, colour, SS_CENTER | SS_NOTIFY);
    links_[link] = std::move(clicked);
    SetCursorOf(link, IDC_HAND);
    return link;
}

void DialogWindow::AddPicture(HBITMAP picture, Rect place) {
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
    for (const Picture& p : pictures_) {
        HGDIOBJ old = SelectObject(source, p.bitmap);
        BitBlt(dc, p.place.left, p.place.top, p.place.width, p.place.height, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
    }
    DeleteDC(source);
    for (const Rect& f : frames_) {
        RECT r{f.left, f.top, f.left + f.width, f.top + f.height};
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
            if (link != links_.end() && HIWORD(w) == STN_CLICKED)
                link->second();
            else if (control)
                Command(control, HIWORD(w));
            return 0;
        }
        case WM_CLOSE: CloseAsked(); return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace bw
