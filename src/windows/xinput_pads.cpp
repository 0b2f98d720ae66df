#include "windows/xinput_pads.h"

#include <dbt.h>
// initguid.h first: the HID class's GUID is then defined here, not only declared.
// clang-format off
#include <initguid.h>
#include <hidclass.h>
// clang-format on

#include <algorithm>
#include <utility>

namespace bw {

namespace {

struct ButtonInput {
    WORD bit;
    PadInput input;
};
constexpr ButtonInput kPadButtons[] = {
    {XINPUT_GAMEPAD_DPAD_LEFT, PadInput::DpadLeft},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PadInput::DpadRight},
    {XINPUT_GAMEPAD_A, PadInput::South},
    {XINPUT_GAMEPAD_B, PadInput::East},
    {XINPUT_GAMEPAD_START, PadInput::Start},
    {XINPUT_GAMEPAD_BACK, PadInput::Back},
    {XINPUT_GAMEPAD_Y, PadInput::North},
};

}  // namespace

// The DLL that answers stays loaded for the process's life: XInput reads its devices on a
// thread of its own, which under Wine went on running in the freed DLL and ended the
// program with a page fault as it closed.
XInputLibrary::XInputLibrary(std::initializer_list<const wchar_t*> dlls) {
    for (const wchar_t* dll : dlls) {
        const HMODULE module = LoadLibraryW(dll);
        if (!module) continue;
        getState_ = reinterpret_cast<decltype(getState_)>(
            reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState")));
        if (getState_) return;
        FreeLibrary(module);
    }
}

std::optional<XINPUT_GAMEPAD> XInputLibrary::State(DWORD user) {
    XINPUT_STATE state{};
    if (!getState_ || getState_(user, &state) != ERROR_SUCCESS) return std::nullopt;
    return state.Gamepad;
}

XInputPads::XInputPads(Handheld& handheld, Dispatcher& dispatcher, PadStateSource& source,
                       std::function<bool()> windowActive, std::function<ULONGLONG()> now)
    : actions_(handheld, dispatcher),
      source_(source),
      windowActive_(std::move(windowActive)),
      now_(std::move(now)) {}

XInputPads::~XInputPads() {
    if (polling_) KillTimer(window_, timerId());
    if (notification_) UnregisterDeviceNotification(notification_);
}

void XInputPads::Start(HWND window) {
    window_ = window;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_HID;
    notification_ = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    Poll();
}

void XInputPads::OnDeviceChange(WPARAM event) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    settleUntil_ = now_() + kSettleMs;
    Poll();
}

void XInputPads::Poll() {
    // A handler that shows a message box runs a message loop, whose timer would come back
    // here with the states half handled: the next tick after it reads them afresh.
    if (std::exchange(inPoll_, true)) return;
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) readSlot(user);
    inPoll_ = false;
    updatePolling();
}

void XInputPads::readSlot(DWORD user) {
    const std::optional<XINPUT_GAMEPAD> state = source_.State(user);
    const int pad = static_cast<int>(user);
    Slot& slot = slots_[user];
    if (!state) {
        // A controller pulled out lets go of whatever it held.
        if (std::exchange(slot, Slot{}).connected) actions_.Remove(pad);
        return;
    }
    const Slot before = std::exchange(slot, Slot{true, state->wButtons, state->sThumbLX});
    const bool active = windowActive_();
    for (const ButtonInput& b : kPadButtons) {
        const bool down = state->wButtons & b.bit;
        if (down == bool(before.buttons & b.bit)) continue;
        down ? actions_.Press(pad, b.input, active) : actions_.Release(pad, b.input);
    }
    if (state->sThumbLX != before.stick) actions_.Stick(pad, state->sThumbLX, active);
}

void XInputPads::updatePolling() {
    const bool connected =
        std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.connected; });
    const bool wanted = window_ && (connected || now_() < settleUntil_);
    if (wanted == polling_) return;
    polling_ = wanted;
    if (wanted)
        SetTimer(window_, timerId(), kPollMs, onTimer);
    else
        KillTimer(window_, timerId());
}

void CALLBACK XInputPads::onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    reinterpret_cast<XInputPads*>(id)->Poll();
}

}  // namespace bw
