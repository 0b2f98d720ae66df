#pragma once
// The page as the program's front end: it shows what the launcher's logic and the core ask
// for (the launcher, the handheld's canvas, the boxes, the about window, the menu) and turns
// the page's events into the same handler calls as the desktop's window. Everything is
// drawn and asked by the page's script (web/brindlewick.js); the decisions are here and in
// the shared code.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "game/handheld.h"
#include "launcher/front_end.h"
#include "panel/controls.h"

namespace bw {

class WebPage final : public ShellFrontEnd, private PanelObserver {
  public:
    WebPage(Handheld& handheld, Dispatcher& dispatcher);
    ~WebPage() override;
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // ShellFrontEnd.
    void SelectSoundEntry(int index) override;
    void SetPlayEnabled(bool enabled) override;
    void ShowWindow(ShellWindow window) override;
    void HideWindow(ShellWindow window) override;
    Extent ScreenSize() const override;
    Extent HandheldSize() const override;
    void PlaceHandheld(Position topLeft) override;
    void ShowNotice(const std::string& caption, const std::string& text,
                    std::function<void()> closed) override;
    void ShowError(const std::string& caption, const std::string& text,
                   std::function<void()> closed) override;
    void Beep() override;
    void OpenDocument(const std::string& fileName) override;
    void OpenLink(const std::string& url) override;
    void EndProgram(int status) override;

    // Runs when the program ends (the driver stops its timer).
    void SetOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

    // The page's events. Points are in the handheld's own pixels.
    void BoxClosed(int id);
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    void PointerDown(int x, int y, int button);
    void PointerUp(int button, bool anyHeld);
    void MenuOpened();
    // A finger on the handheld: true when it pressed a control (else a long press may
    // open the menu).
    bool TouchDown(int id, int x, int y);
    void TouchUp(int id);
    // The viewport changed: the handheld stands centred again, and is drawn anew when its
    // scale changed too (`redraw`).
    void ViewportChanged(bool redraw);
    // The handheld has the keyboard (and the controllers).
    void SetActive(bool active) { active_ = active; }
    bool Active() const { return active_; }
    bool Ended() const { return ended_; }

    // Repaints what changed since the last call.
    void Flush();

  private:
    void SegmentChanged(Seg s) override;
    void ButtonChanged(Button b) override;
    void invalidate(const Rect& r);
    void press(Control c, MouseButton button, int x, int y);
    void release(Control c, MouseButton button);
    void showBox(int kind, const std::string& caption, const std::string& text,
                 std::function<void()> closed);

    Handheld& handheld_;
    Dispatcher& dispatcher_;
    std::vector<Rect> dirty_;
    std::optional<Control> pressed_;  // keeps the pointer until release
    std::map<int, Control> touches_;  // fingers on controls
    std::map<int, std::function<void()>> boxes_;
    int nextBox_ = 1;
    bool placed_ = false;
    bool active_ = false;
    bool ended_ = false;
    std::function<void()> onEnd_;
};

// The handheld's key code for a KeyboardEvent's `key`; 0 for a key that only releases the
// latch.
std::uint16_t KeyCodeOf(const std::string& key);

}  // namespace bw
