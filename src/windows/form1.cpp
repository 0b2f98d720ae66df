#include "windows/form1.h"

#include <commctrl.h>
#include <windowsx.h>

#include "launcher/application.h"
#include "launcher/pointer.h"
#include "windows/monitor_dpi.h"
#include "windows/text.h"

namespace bw {

namespace {

constexpr wchar_t kForm1Class[] = L"BrindlewickForm1";

// The handheld's codes are Windows' own virtual keys; any other key only releases the latch.
std::uint16_t keyCodeOf(WPARAM virtualKey) {
    switch (virtualKey) {
        case VK_CONTROL:
        case VK_MENU:
        case VK_LEFT:
        case VK_RIGHT: return static_cast<std::uint16_t>(virtualKey);
        default: return 0;
    }
}

// The controls that show a hint while the pointer rests on them.
constexpr Control kHinted[] = {Control::Puls_Set,   Control::Puls_Time, Control::Puls_GameA,
                               Control::Puls_GameB, Control::Puls_Fire, Control::Puls_Fire2,
                               Control::Puls_Left,  Control::Puls_Right};

void registerClass(WNDPROC proc) {
    static const bool registered = [proc] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, L"BRINDLEWICK");
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"BRINDLEWICK", IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kForm1Class;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

Form1::Form1(Handheld& handheld, WinDriver& driver, PictureShelf& pictures,
             std::optional<int> asked, int scale)
    : handheld_(handheld), driver_(driver), pictures_(pictures), asked_(asked), scale_(scale) {
    registerClass(&Form1::windowProc);
    // Out of view until PLAY centres it; its own taskbar button, with the handheld's icon.
    const RECT size = onWindow(kWindowRect);
    window_ = CreateWindowExW(WS_EX_APPWINDOW, kForm1Class, Widen(kApplicationTitle).c_str(),
                              WS_POPUP, -size.right - 60, -size.bottom - 42, size.right,
                              size.bottom, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // The system owns the region from here.
    SetWindowRgn(window_, LoadWindowShape(scale_).release(), TRUE);
    HDC screen = GetDC(nullptr);
    buffer_ = CreateCompatibleDC(screen);
    source_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    makeBuffer();
    addTooltips();
    handheld_.panel.SetObserver(this);
    driver_.Dispatch([this] { handheld_.FormCreate(); });
}

Form1::~Form1() {
    handheld_.panel.SetObserver(nullptr);
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteDC(source_);
    DeleteDC(buffer_);
    DeleteObject(bufferBitmap_);
}

void Form1::SetPopupMenu(std::function<void(POINT)> open, std::function<void(WORD)> command) {
    openMenu_ = std::move(open);
    menuCommand_ = std::move(command);
}

RECT Form1::onWindow(const Rect& r) const {
    return {r.left * scale_, r.top * scale_, (r.left + r.width) * scale_,
            (r.top + r.height) * scale_};
}

POINT Form1::onPanel(POINT client) const {
    return {client.x / scale_, client.y / scale_};
}

// The window's picture at the window's size, white until painted.
void Form1::makeBuffer() {
    const RECT size = onWindow(kWindowRect);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.right, size.bottom);
    ReleaseDC(nullptr, screen);
    SelectObject(buffer_, bitmap);
    if (bufferBitmap_) DeleteObject(bufferBitmap_);
    bufferBitmap_ = bitmap;
}

void Form1::addTooltips() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    hints_.reserve(std::size(kHinted));
    for (Control c : kHinted) {
        hints_.push_back(Widen(HintOf(c)));
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window_;
        tool.uId = static_cast<UINT_PTR>(c);
        tool.rect = onWindow(RectOf(c));
        tool.lpszText = hints_.back().data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void Form1::placeTooltips() {
    for (Control c : kHinted) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window_;
        tool.uId = static_cast<UINT_PTR>(c);
        tool.rect = onWindow(RectOf(c));
        SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Draws the window anew at `scale`, from the pictures drawn for it. When they cannot be
// decoded, the window stays at the scale it has.
void Form1::rescale(int scale) {
    if (scale == scale_ || !pictures_.Decodes(scale)) return;
    scale_ = scale;
    const RECT size = onWindow(kWindowRect);
    SetWindowPos(window_, nullptr, 0, 0, size.right, size.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowRgn(window_, LoadWindowShape(scale_).release(), TRUE);
    makeBuffer();
    placeTooltips();
    InvalidateRect(window_, nullptr, FALSE);
}

// On another monitor, or when its DPI changes: the scale that monitor gives, at the place
// the system proposes.
void Form1::moveToMonitor(WPARAM dpi, LPARAM proposed) {
    rescale(ScaleOnMonitor(asked_, DpiOf(dpi)));
    const RECT& place = ProposedPlace(proposed);
    SetWindowPos(window_, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The drag controls answer the hit test as a caption, so their moves arrive as the
// non-client kind, which the tooltip does not watch: it is told of every move itself.
void Form1::relayToTooltip(UINT message, POINT client) {
    MSG msg{
        window_, message, 0, MAKELPARAM(client.x, client.y), static_cast<DWORD>(GetMessageTime()),
        {}};
    SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

Control Form1::controlAt(POINT client) const {
    const POINT p = onPanel(client);
    return ControlAt(handheld_.panel, p.x, p.y);
}

POINT Form1::clientOf(LPARAM screen) const {
    POINT p{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    ScreenToClient(window_, &p);
    return p;
}

void Form1::SegmentChanged(Seg s) {
    invalidate(Info(s).rect);
}

void Form1::ButtonChanged(Button b) {
    invalidate(Info(b).rect);
}

void Form1::invalidate(const Rect& r) {
    const RECT rect = onWindow(r);
    InvalidateRect(window_, &rect, FALSE);
}

void Form1::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    const RECT& c = ps.rcPaint;
    const Pictures& pictures = pictures_.At(scale_);
    // The panel's pixels that the window's changed ones show, whole.
    const int left = c.left / scale_, top = c.top / scale_;
    const Rect clip{left, top, (c.right + scale_ - 1) / scale_ - left,
                    (c.bottom + scale_ - 1) / scale_ - top};
    for (const Drawn& d : PicturesIn(handheld_.panel, clip)) {
        const RECT at = onWindow(d.at);
        switch (d.kind) {
            case Drawn::Kind::Body:
                SelectObject(source_, pictures.base.get());
                BitBlt(buffer_, c.left, c.top, c.right - c.left, c.bottom - c.top, source_, c.left,
                       c.top, SRCCOPY);
                break;
            case Drawn::Kind::Button:
                SelectObject(source_, pictures.buttons[d.index].get());
                BitBlt(buffer_, at.left, at.top, at.right - at.left, at.bottom - at.top, source_, 0,
                       0, SRCCOPY);
                break;
            case Drawn::Kind::Segment:
                // AND: the black shows, the white leaves what lies beneath.
                SelectObject(source_, pictures.segments[d.picture].get());
                BitBlt(buffer_, at.left, at.top, at.right - at.left, at.bottom - at.top, source_, 0,
                       0, SRCAND);
                break;
        }
    }
    BitBlt(dc, c.left, c.top, c.right - c.left, c.bottom - c.top, buffer_, c.left, c.top, SRCCOPY);
    EndPaint(window_, &ps);
}

void Form1::FormActivate() {
    if (!handheld_.st.PrimaAttivazione) return;
    handheld_.st.PrimaAttivazione = false;
    if (showLauncher_) showLauncher_();
}

void Form1::Close(int status) {
    exitStatus_ = status;
    if (window_) SendMessageW(window_, WM_CLOSE, 0, 0);
}

void Form1::FormClose() {
    if (closed_) return;
    closed_ = true;
    driver_.Dispatch([this] { handheld_.SoundShutDown(); });
}

// A press on a drag control sets the anchor; the system then moves the window by the
// pointer's displacement.
void Form1::dragPress(MouseButton button, POINT client) {
    const Control c = controlAt(client);
    const POINT p = onPanel(client);
    driver_.Dispatch([&] { PressControl(handheld_, c, button, p.x, p.y); });
}

void Form1::press(MouseButton button, POINT client) {
    if (!pressed_) pressed_ = controlAt(client);
    SetCapture(window_);
    const Control c = *pressed_;
    const POINT p = onPanel(client);
    driver_.Dispatch([&] { PressControl(handheld_, c, button, p.x, p.y); });
}

void Form1::release(MouseButton button, WPARAM held) {
    const std::optional<Control> c = pressed_;
    if (!(held & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        pressed_.reset();
        ReleaseCapture();
    }
    if (!c) return;
    driver_.Dispatch([&] { ReleaseControl(handheld_, *c, button); });
}

void Form1::key(UINT message, WPARAM virtualKey) {
    // Auto-repeated presses pass: the core's latch makes them do nothing.
    const std::uint16_t code = keyCodeOf(virtualKey);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        driver_.Dispatch([&] { handheld_.FormKeyDown(code); });
    else
        driver_.Dispatch([&] { handheld_.FormKeyUp(code); });
}

void Form1::openMenuAt(POINT screen) {
    // The menu takes the pointer, so the press that opened it gets no release here.
    pressed_.reset();
    if (GetCapture() == window_) ReleaseCapture();
    if (openMenu_) openMenu_(screen);
}

bool Form1::setCursor() {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    const Control c = controlAt(p);
    LPCWSTR cursor = IDC_ARROW;
    if (IsGameOrTime(c))
        cursor = IDC_HAND;
    else if (c != Control::Im_Base && c != Control::Im_BaseTop)
        cursor = IDC_HELP;
    SetCursor(LoadCursorW(nullptr, cursor));
    return true;
}

LRESULT CALLBACK Form1::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(created->lpCreateParams));
        static_cast<Form1*>(created->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_NCDESTROY) {
        self->window_ = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return self && self->window_ ? self->handle(message, w, l)
                                 : DefWindowProcW(window, message, w, l);
}

LRESULT Form1::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: paint(); return 0;
        case WM_ERASEBKGND: return 1;  // the body covers everything
        case WM_NCHITTEST:
            // Inside the outline only (the region sees to that). Game A, Game B and Time
            // are pressed; every other control drags the window.
            return IsGameOrTime(controlAt(clientOf(l))) ? HTCLIENT : HTCAPTION;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            if (w != HTCAPTION) break;
            relayToTooltip(WM_LBUTTONDOWN, clientOf(l));
            dragPress(MouseButton::Left, clientOf(l));
            // A second click is another press: no caption's double-click action.
            return DefWindowProcW(window_, WM_NCLBUTTONDOWN, w, l);
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK:
            // The anchor moves, the window does not. Handled here, or the right button's
            // release and the menu never arrive.
            if (w != HTCAPTION) break;
            dragPress(MouseButton::Right, clientOf(l));
            return 0;
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONDBLCLK:
            if (w != HTCAPTION) break;
            dragPress(MouseButton::Middle, clientOf(l));
            return 0;
        case WM_NCRBUTTONUP:
            if (w != HTCAPTION) break;
            openMenuAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            return 0;
        case WM_NCMOUSEMOVE: relayToTooltip(WM_MOUSEMOVE, clientOf(l)); break;
        case WM_MOUSEMOVE:
            relayToTooltip(WM_MOUSEMOVE, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            return 0;
        case WM_LBUTTONDOWN: press(MouseButton::Left, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}); return 0;
        case WM_RBUTTONDOWN:
            press(MouseButton::Right, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            return 0;
        case WM_MBUTTONDOWN:
            press(MouseButton::Middle, {GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            return 0;
        case WM_LBUTTONUP: release(MouseButton::Left, w); return 0;
        case WM_RBUTTONUP: release(MouseButton::Right, w); break;  // on to WM_CONTEXTMENU
        case WM_MBUTTONUP: release(MouseButton::Middle, w); return 0;
        case WM_CONTEXTMENU: {
            POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            if (l == -1) {  // from the keyboard: at the window's corner
                at = {0, 0};
                ClientToScreen(window_, &at);
            }
            openMenuAt(at);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(l) == HTCLIENT || LOWORD(l) == HTCAPTION) return setCursor();
            break;
        case WM_KEYDOWN:
        case WM_KEYUP: key(message, w); return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Alt is a fire key: it must not open the window's menu nor beep. Alt+F4 still
            // closes the window.
            key(message, w);
            if (w == VK_F4) break;
            return 0;
        case WM_SYSCHAR: return 0;
        case WM_COMMAND:
            if (menuCommand_ && HIWORD(w) == 1) menuCommand_(LOWORD(w));  // an accelerator
            return 0;
        case WM_DPICHANGED: moveToMonitor(w, l); return 0;
        case WM_DEVICECHANGE:
            if (deviceChanged_) deviceChanged_(w);
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE) FormActivate();
            break;
        case WM_ENTERSIZEMOVE:
        case WM_ENTERMENULOOP: driver_.EnterModalLoop(); break;
        case WM_EXITSIZEMOVE:
        case WM_EXITMENULOOP: driver_.LeaveModalLoop(); break;
        case WM_CLOSE:
            FormClose();
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY: PostQuitMessage(exitStatus_); return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace bw
