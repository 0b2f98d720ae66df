#pragma once
// Drives the core's timers in real time from the message loop and is the one boundary
// through which every window message calls into the core. One waitable timer (high
// resolution where the system has it) is armed for the earliest due tick, and the loop
// waits on it and on messages together; nothing wakes while nothing is due. The system's
// own modal loops (a drag, the menu, a message box) do not run this loop: while one runs,
// a window timer stands in for the waitable one.
#include <windows.h>

#include <functional>

#include "core/real_time_dispatcher.h"

namespace bw {

class WinDriver final : public RealTimeDispatcher {
  public:
    WinDriver();
    ~WinDriver() override;
    WinDriver(const WinDriver&) = delete;
    WinDriver& operator=(const WinDriver&) = delete;

    // Shows a store error's message; the program goes on.
    void SetErrorShower(std::function<void(const char*)> show) { showError_ = std::move(show); }

    // Runs the messages until WM_QUIT and returns its code. `translate` sees each message
    // first and returns true when it has handled it (accelerators).
    int Run(const std::function<bool(MSG&)>& translate);

    // While one of these lives, a modal loop of the system's runs the messages.
    class ModalLoop {
      public:
        explicit ModalLoop(WinDriver& driver);
        ~ModalLoop();
        ModalLoop(const ModalLoop&) = delete;
        ModalLoop& operator=(const ModalLoop&) = delete;

      private:
        WinDriver& driver_;
    };
    void EnterModalLoop();
    void LeaveModalLoop();

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    Millis now() const override;
    void arm(std::optional<Millis> wait) override;
    void showStoreError(const char* message) override;

    LARGE_INTEGER frequency_{};
    LARGE_INTEGER origin_{};
    HANDLE timer_ = nullptr;
    HWND window_ = nullptr;  // message-only, for the window timer of the modal loops
    int modalLoops_ = 0;
    std::function<void(const char*)> showError_;
};

}  // namespace bw
