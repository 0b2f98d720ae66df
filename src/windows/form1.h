#pragma once
// The main window: the handheld's body, its button pictures and the LCD segments, in a
// borderless window clipped to the body's outline. It owns no game state: it forwards
// presses, releases and keys to the core and repaints only what the core reports changed.
// The system drags it: the drag controls answer the hit test as a caption does. It is drawn
// at a whole-number scale, from the pictures drawn for it: the panel's places are the
// handheld's own pixels, the window's are `scale` times as many.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/handheld.h"
#include "panel/controls.h"
#include "windows/pictures.h"
#include "windows/win_driver.h"

namespace bw {

class Form1 final : private PanelObserver {
  public:
    // `asked` is the scale asked for (none: each monitor's own); `scale` the one to start at.
    Form1(Handheld& handheld, WinDriver& driver, PictureShelf& pictures, std::optional<int> asked,
          int scale);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    HWND Handle() const { return window_; }

    // The right-click menu, opened at a screen point, and a command of its keys.
    void SetPopupMenu(std::function<void(POINT)> open, std::function<void(WORD)> command);
    // Runs at the first activation: shows the launcher.
    void SetLauncher(std::function<void()> show) { showLauncher_ = std::move(show); }
    // Told of every WM_DEVICECHANGE (a game controller may have come or gone).
    void SetDeviceWatch(std::function<void(WPARAM)> changed) {
        deviceChanged_ = std::move(changed);
    }

    // Closes the window (its close releases sound); the program then ends with `status`.
    void Close(int status);

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);

    void SegmentChanged(Seg s) override;
    void ButtonChanged(Button b) override;
    void invalidate(const Rect& r);
    void paint();
    void rescale(int scale);
    void moveToMonitor(WPARAM dpi, LPARAM proposed);
    void makeBuffer();
    void placeTooltips();
    RECT onWindow(const Rect& r) const;
    POINT onPanel(POINT client) const;
    void FormActivate();
    void FormClose();
    void dragPress(MouseButton button, POINT client);
    void press(MouseButton button, POINT client);
    void release(MouseButton button, WPARAM held);
    void key(UINT message, WPARAM virtualKey);
    void addTooltips();
    void relayToTooltip(UINT message, POINT client);
    void openMenuAt(POINT screen);
    bool setCursor();
    Control controlAt(POINT client) const;
    POINT clientOf(LPARAM screen) const;

    Handheld& handheld_;
    WinDriver& driver_;
    PictureShelf& pictures_;
    const std::optional<int> asked_;
    int scale_;
    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    std::vector<std::wstring> hints_;
    HDC buffer_ = nullptr;  // the window's picture, repainted where it changed
    HBITMAP bufferBitmap_ = nullptr;
    HDC source_ = nullptr;            // selects one picture at a time for drawing
    std::optional<Control> pressed_;  // keeps the pointer's moves until release
    std::function<void(POINT)> openMenu_;
    std::function<void(WORD)> menuCommand_;
    std::function<void()> showLauncher_;
    std::function<void(WPARAM)> deviceChanged_;
    bool closed_ = false;
    int exitStatus_ = 0;
};

}  // namespace bw
