#pragma once
// Game controllers on Windows, read through XInput and acting through the same PadActions as
// on the other front ends. XInput only tells a controller's state when asked, so it is read
// every 10 ms, but only while a controller is connected: Windows tells the window of a new
// device (WM_DEVICECHANGE for the HID interface class), and only then are the four slots
// looked at, for a while, until one answers.
#include <windows.h>
#include <xinput.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

#include "launcher/pad_actions.h"

namespace bw {

// Where the controllers' states come from.
class PadStateSource {
  public:
    virtual ~PadStateSource() = default;
    // The state of the controller in slot `user` (0 to 3), none when no controller is there.
    virtual std::optional<XINPUT_GAMEPAD> State(DWORD user) = 0;
};

// XInput's own DLL, loaded when the program starts: a Windows without it has no
// controllers, which is no error.
class XInputLibrary final : public PadStateSource {
  public:
    // The first of `dlls` that loads: xinput1_4 comes with Windows 8 and later, xinput9_1_0
    // with Vista and 7.
    explicit XInputLibrary(std::initializer_list<const wchar_t*> dlls = {L"xinput1_4.dll",
                                                                         L"xinput9_1_0.dll"});
    XInputLibrary(const XInputLibrary&) = delete;
    XInputLibrary& operator=(const XInputLibrary&) = delete;

    bool Loaded() const { return getState_ != nullptr; }
    std::optional<XINPUT_GAMEPAD> State(DWORD user) override;

  private:
    DWORD(WINAPI* getState_)(DWORD, XINPUT_STATE*) = nullptr;
};

class XInputPads {
  public:
    static constexpr UINT kPollMs = 10;
    // After Windows reports a device, how long the slots are read for XInput to show it.
    static constexpr ULONGLONG kSettleMs = 2000;

    // `windowActive` tells whether the handheld's window is the active one: presses count
    // only then, as keys would reach it. `now` is the clock in milliseconds.
    XInputPads(Handheld& handheld, Dispatcher& dispatcher, PadStateSource& source,
               std::function<bool()> windowActive, std::function<ULONGLONG()> now = GetTickCount64);
    ~XInputPads();
    XInputPads(const XInputPads&) = delete;
    XInputPads& operator=(const XInputPads&) = delete;

    // Asks Windows to tell `window` of arriving and leaving devices, and takes the
    // controllers connected now. The window must outlive this object.
    void Start(HWND window);
    // The window's WM_DEVICECHANGE: a controller may have come or gone.
    void OnDeviceChange(WPARAM event);
    // Reads every slot and acts on what changed; the poll timer calls it.
    void Poll();

    bool Polling() const { return polling_; }

  private:
    struct Slot {
        bool connected = false;
        WORD buttons = 0;
        SHORT stick = 0;
    };

    static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD);
    UINT_PTR timerId() const { return reinterpret_cast<UINT_PTR>(this); }
    void readSlot(DWORD user);
    void updatePolling();

    PadActions actions_;
    PadStateSource& source_;
    std::function<bool()> windowActive_;
    std::function<ULONGLONG()> now_;
    HWND window_ = nullptr;
    HDEVNOTIFY notification_ = nullptr;
    bool polling_ = false;
    bool inPoll_ = false;
    ULONGLONG settleUntil_ = 0;
    std::array<Slot, XUSER_MAX_COUNT> slots_{};
};

}  // namespace bw
