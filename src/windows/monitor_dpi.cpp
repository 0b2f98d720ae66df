/*
 * Finds a monitor's DPI and a window's outer size through functions that older Windows versions
 * lack. Each function is looked up once, on first use, and the result is kept even when it is
 * null. A null result sends the caller to the system-wide call instead.
 */
#include "windows/monitor_dpi.h"

namespace bw {

namespace {

// shcore's GetDpiForMonitor, looked up at run time so that the exe starts on Windows 7.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

// user32's AdjustWindowRectExForDpi, from Windows 10 on.
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <typename Function>
Function lookUp(const wchar_t* library, const char* name) {
    // The library is never freed, because the pointer found in it is kept until the program ends
    // and must stay callable.
    HMODULE module = LoadLibraryW(library);
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

GetDpiForMonitorFunction getDpiForMonitor() {
    static const auto function =
        lookUp<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    return function;
}

AdjustForDpiFunction adjustForDpi() {
    static const auto function =
        lookUp<AdjustForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
    return function;
}

int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

int MonitorDpi(HWND window) {
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 0, y = 0;
    if (const auto function = getDpiForMonitor();
        function && SUCCEEDED(function(monitor, kEffectiveDpi, &x, &y)))
        return static_cast<int>(x);
    return systemDpi();
}

SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    // The client area starts at 0, 0, so the borders push left and top below zero. With borders of
    // 8 and a caption of 31, a 200 x 100 client becomes -8, -31, 208, 108, which is 216 x 139
    // outside.
    RECT outer{0, 0, client.cx, client.cy};
    if (const auto function = adjustForDpi())
        function(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace bw
