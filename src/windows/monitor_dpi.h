#pragma once
// What the system tells a per-monitor aware program of its monitors' DPI.
#include <windows.h>

namespace bw {

// The DPI of the monitor that holds most of `window`, or of the primary monitor for null.
// Before Windows 8.1 every monitor has the system's DPI.
int MonitorDpi(HWND window);

// The outer size of a window of `style` and `exStyle` around a client area of `client`, with
// the caption and borders the system draws at `dpi` (before Windows 10, at the system's).
SIZE OuterSize(SIZE client, DWORD style, DWORD exStyle, int dpi);

// The new DPI a WM_DPICHANGED carries, and the place the system proposes for the window.
inline int DpiOf(WPARAM w) {
    return LOWORD(w);
}
inline const RECT& ProposedPlace(LPARAM l) {
    return *reinterpret_cast<const RECT*>(l);
}

}  // namespace bw
