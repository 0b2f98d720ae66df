// The driver's ticks come from the message loop, and also while a modal loop of the system's
// runs the messages instead (a drag, the menu, a box).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/settings_store.h"
#include "windows/win_driver.h"

namespace bw {
namespace {

TEST(WinDriver, TheLoopWakesForTheNextDueTick) {
    WinDriver driver;
    Millis ranAt = -1;
    int ticks = 0;
    Timer timer(driver.scheduler(), 30, [&] {
        ranAt = driver.scheduler().Now();
        ++ticks;
        PostQuitMessage(7);
    });
    driver.Dispatch([&] { timer.SetEnabled(true); });
    EXPECT_EQ(driver.Run({}), 7);
    EXPECT_EQ(ticks, 1);
    EXPECT_GE(ranAt, 30);
}

// A nested loop that only dispatches, as the system's own do, for at most ten seconds.
bool runModalLoopUntil(const bool& done) {
    const DWORD until = GetTickCount() + 10'000;
    while (!done && GetTickCount() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    return done;
}

TEST(WinDriver, TicksGoOnDuringAModalLoop) {
    WinDriver driver;
    bool ticked = false;
    Timer timer(driver.scheduler(), 20, [&] { ticked = true; });
    driver.Dispatch([&] { timer.SetEnabled(true); });
    WinDriver::ModalLoop modal(driver);
    EXPECT_TRUE(runModalLoopUntil(ticked));
}

// Armed inside the modal loop, the tick still comes after it ends, from the main loop.
TEST(WinDriver, ATickArmedDuringAModalLoopComesAfterIt) {
    WinDriver driver;
    int ticks = 0;
    Timer timer(driver.scheduler(), 40, [&] {
        ++ticks;
        PostQuitMessage(0);
    });
    {
        WinDriver::ModalLoop modal(driver);
        driver.Dispatch([&] { timer.SetEnabled(true); });
    }
    EXPECT_EQ(driver.Run({}), 0);
    EXPECT_EQ(ticks, 1);
}

// The handler boundary: a store error is shown and the program goes on; the tick that fell
// due before the event runs first.
TEST(WinDriver, AStoreErrorIsShownAndTheNextHandlerRuns) {
    WinDriver driver;
    std::string shown;
    driver.SetErrorShower([&](const char* message) { shown = message; });
    driver.Dispatch([] { throw StoreError("Invalid data type for 'SoundMode'"); });
    EXPECT_EQ(shown, "Invalid data type for 'SoundMode'");
    bool ran = false;
    driver.Dispatch([&] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace bw
