// The Windows figures' baseline: a bare Win32 window of the handheld's size that does
// nothing, so that bench/windows.sh compares the program with what Wine costs by itself. A
// click opens a second bare window, grey, centred on the screen where the handheld stands:
// the baseline of PLAY, a running program's new window.
#include <windows.h>

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 358;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

ATOM registerClass(HINSTANCE instance, const wchar_t* name, int brush, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
    wc.lpszClassName = name;
    return RegisterClassW(&wc);
}

void openSecondWindow(HINSTANCE instance) {
    static bool opened = false;
    if (opened) return;
    opened = true;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    HWND second = CreateWindowW(L"BareSecond", L"Bare second window", WS_POPUP, left, top, kWidth,
                                kHeight, nullptr, nullptr, instance, nullptr);
    ShowWindow(second, SW_SHOW);
}

LRESULT CALLBACK firstWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_LBUTTONUP) {
        openSecondWindow(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)));
        return 0;
    }
    return windowProc(window, message, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    registerClass(instance, L"BareWindow", WHITE_BRUSH, firstWindowProc);
    registerClass(instance, L"BareSecond", GRAY_BRUSH, DefWindowProcW);
    HWND window = CreateWindowW(L"BareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, 100, 100,
                                kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
