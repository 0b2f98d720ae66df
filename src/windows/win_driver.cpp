/*
 * Turns the waits the base class asks for into Win32 timers and runs the loop that serves them.
 * arm() sets the waitable timer, which Run() waits on together with the message queue, or, while
 * modalLoops_ is above zero, a window timer whose WM_TIMER reaches windowProc through whichever
 * loop is dispatching. Both routes end in RunDueTicks(). Entering the first modal loop and leaving
 * the last call Rearm(), since the pending wait has to move to the other timer.
 */
#include "windows/win_driver.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace bw {

namespace {

constexpr UINT_PTR kModalTimer = 1;
constexpr wchar_t kDriverClass[] = L"BrindlewickDriver";

// One timer wakes the loop: high resolution where the system has it (Windows 10 1803 on),
// else a plain one, which the system rounds to its timer's period.
HANDLE createTimer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    return timer ? timer : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

}  // namespace

WinDriver::WinDriver() : timer_(createTimer()) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&origin_);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WinDriver::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kDriverClass;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, kDriverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
    // Messages sent while CreateWindowExW runs find no pointer here yet, so windowProc tests it
    // for null.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WinDriver::~WinDriver() {
    DestroyWindow(window_);
    CloseHandle(timer_);
}

Millis WinDriver::now() const {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const long double ticks = static_cast<long double>(counter.QuadPart - origin_.QuadPart);
    // Floating point keeps the product from overflowing: with a 10 MHz counter, ticks times 1e9
    // would pass 64 bits after about 15 minutes. There, 25,000 ticks give 2,500,000 ns.
    return NearestMillisecond(static_cast<std::int64_t>(ticks * 1e9L / frequency_.QuadPart));
}

void WinDriver::showStoreError(const char* message) {
    if (showError_) showError_(message);
}

void WinDriver::arm(std::optional<Millis> wait) {
    if (!wait) {
        CancelWaitableTimer(timer_);
        KillTimer(window_, kModalTimer);
        return;
    }
    if (modalLoops_ > 0) {
        CancelWaitableTimer(timer_);
        SetTimer(window_, kModalTimer, static_cast<UINT>(*wait), nullptr);
        return;
    }
    LARGE_INTEGER relative;
    // A wait of 25 becomes -250,000. A wait of 0 stays 0, an absolute time long past, which
    // signals at once.
    relative.QuadPart = -*wait * 10'000;  // negative: relative, in 100 ns units
    SetWaitableTimer(timer_, &relative, 0, nullptr, nullptr, FALSE);
}

void WinDriver::EnterModalLoop() {
    if (modalLoops_++ == 0) Rearm();
}

void WinDriver::LeaveModalLoop() {
    if (--modalLoops_ > 0) return;
    KillTimer(window_, kModalTimer);
    Rearm();
}

WinDriver::ModalLoop::ModalLoop(WinDriver& driver) : driver_(driver) {
    driver_.EnterModalLoop();
}

WinDriver::ModalLoop::~ModalLoop() {
    driver_.LeaveModalLoop();
}

LRESULT CALLBACK WinDriver::windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_TIMER && w == kModalTimer) {
        auto* driver = reinterpret_cast<WinDriver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Window timers repeat, so this one is stopped, and before the ticks run: stopping it
        // afterwards could cancel a wait they had just armed.
        KillTimer(window, kModalTimer);
        if (driver) driver->RunDueTicks();
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

int WinDriver::Run(const std::function<bool(MSG&)>& translate) {
    for (;;) {
        // MWMO_INPUTAVAILABLE makes the wait return for messages already seen but still queued,
        // which it would otherwise sleep through.
        const DWORD woke =
            MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 && modalLoops_ == 0) RunDueTicks();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            if (translate && translate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace bw
