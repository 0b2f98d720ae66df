// The controllers' XInput states through the shared PadActions into the real handheld. The
// machines the tests run on have no controller: the states come from a script (the only
// stand-in here), read by the real poll timer of a real window.
// clang-format off
#include <windows.h>
#include <dbt.h>
// clang-format on
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>

#include "core/random.h"
#include "core/sound_library.h"
#include "core/wall_clock.h"
#include "game/handheld.h"
#include "store/reg_text.h"
#include "windows/xinput_pads.h"

namespace bw {
namespace {

class ScriptedPads final : public PadStateSource {
  public:
    std::optional<XINPUT_GAMEPAD> State(DWORD user) override {
        ++reads;
        return slots[user];
    }
    std::array<std::optional<XINPUT_GAMEPAD>, XUSER_MAX_COUNT> slots{};
    int reads = 0;
};

// The machine's sound is not what these tests look at.
class NoSound final : public SoundLibrary {
  public:
    bool FSOUND_Init(int, int, unsigned) override { return false; }
    bool FSOUND_SetOutput(int) override { return false; }
    Sample FSOUND_Sample_Load(int, const char*, unsigned, int) override { return nullptr; }
    int FSOUND_PlaySound(int, Sample) override { return -1; }
    void FSOUND_Sample_Free(Sample) override {}
    void FSOUND_Close() override {}
};

class RunAtOnce final : public Dispatcher {
  public:
    void Dispatch(const std::function<void()>& handler) override { handler(); }
};

XINPUT_GAMEPAD pressed(WORD buttons, SHORT stick = 0) {
    XINPUT_GAMEPAD g{};
    g.wButtons = buttons;
    g.sThumbLX = stick;
    return g;
}

class XInputPadsTest : public ::testing::Test {
  protected:
    XInputPadsTest() {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr);
    }
    ~XInputPadsTest() override { DestroyWindow(window); }

    // What the pad in slot 0 holds now, after one poll.
    void hold(WORD buttons, SHORT stick = 0) {
        source.slots[0] = pressed(buttons, stick);
        pads.Poll();
    }
    bool held(Button b) const { return !handheld.panel.Shown(b); }
    // Runs the window's messages, and so its timers, for `ms` of real time.
    void pumpFor(DWORD ms) {
        pumpUntil([] { return false; }, ms);
    }
    // Runs the window's messages until the timer has read every slot once more (a loaded
    // machine may take its time), five seconds at most.
    void pumpOneRound() {
        const int from = source.reads;
        pumpUntil([&] { return source.reads - from >= 4; }, 5000);
    }
    // Runs the window's messages until `done` or `ms` have passed.
    template <typename Done>
    void pumpUntil(Done done, DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        MSG msg;
        while (!done() && GetTickCount64() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
    }

    HWND window;
    VirtualScheduler scheduler;
    SplitMixRandom random{1};
    SystemWallClock clock;
    NoSound sound;
    TextSettingsStore store;
    Handheld handheld{{scheduler, random, clock, sound, store}};
    RunAtOnce dispatcher;
    ScriptedPads source;
    bool active = true;
    ULONGLONG now = 1000;
    XInputPads pads{handheld, dispatcher, source, [this] { return active; },
                    [this] { return now; }};
};

TEST_F(XInputPadsTest, EachMappedButtonHoldsItsHandheldButtonUntilLetGo) {
    pads.Start(window);
    const std::pair<WORD, Button> cases[] = {
        {XINPUT_GAMEPAD_DPAD_LEFT, Button::Puls_Left},
        {XINPUT_GAMEPAD_DPAD_RIGHT, Button::Puls_Right},
        {XINPUT_GAMEPAD_A, Button::Puls_Fire},
        {XINPUT_GAMEPAD_B, Button::Puls_Fire2},
        {XINPUT_GAMEPAD_START, Button::Puls_GameA},
        {XINPUT_GAMEPAD_BACK, Button::Puls_GameB},
        {XINPUT_GAMEPAD_Y, Button::Puls_Time},
    };
    for (const auto& [bit, button] : cases) {
        SCOPED_TRACE(static_cast<int>(button));
        hold(bit);
        EXPECT_TRUE(held(button));
        hold(0);
        EXPECT_FALSE(held(button));
    }
}

TEST_F(XInputPadsTest, OtherButtonsDoNothing) {
    pads.Start(window);
    hold(XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_RIGHT_SHOULDER |
         XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_LEFT_THUMB);
    for (Button b : {Button::Puls_Left, Button::Puls_Right, Button::Puls_Fire, Button::Puls_Fire2,
                     Button::Puls_GameA, Button::Puls_GameB, Button::Puls_Time})
        EXPECT_FALSE(held(b));
}

// The left stick acts past half-way and lets go only once back inside three eighths.
TEST_F(XInputPadsTest, TheLeftStickActsPastHalfWayAndLetsGoInsideThreeEighths) {
    pads.Start(window);
    const struct {
        SHORT stick;
        bool left, right;
    } steps[] = {
        {16384, false, false}, {16385, false, true},   {12288, false, true},
        {12287, false, false}, {-16384, false, false}, {-16385, true, false},
        {-12288, true, false}, {-12287, false, false}, {-32768, true, false},
        {32767, false, true},  {0, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stick);
        hold(0, step.stick);
        EXPECT_EQ(held(Button::Puls_Left), step.left);
        EXPECT_EQ(held(Button::Puls_Right), step.right);
    }
}

TEST_F(XInputPadsTest, TheDpadAndTheStickOnOneKeyMakeOnePress) {
    pads.Start(window);
    hold(XINPUT_GAMEPAD_DPAD_RIGHT);
    hold(XINPUT_GAMEPAD_DPAD_RIGHT, 20000);
    hold(0, 20000);
    EXPECT_TRUE(held(Button::Puls_Right));
    hold(0);
    EXPECT_FALSE(held(Button::Puls_Right));
}

TEST_F(XInputPadsTest, TwoPadsOnOneKeyMakeOnePress) {
    pads.Start(window);
    source.slots[1] = pressed(XINPUT_GAMEPAD_A);
    hold(XINPUT_GAMEPAD_A);
    hold(0);
    EXPECT_TRUE(held(Button::Puls_Fire));
    source.slots[1] = pressed(0);
    pads.Poll();
    EXPECT_FALSE(held(Button::Puls_Fire));
}

// As with keys: a press while another window is active does nothing, nor does its release;
// a button already down when the window becomes active waits for its next press, a stick
// held past half-way for its next move.
TEST_F(XInputPadsTest, PressesCountOnlyWhileTheWindowIsActive) {
    pads.Start(window);
    active = false;
    hold(XINPUT_GAMEPAD_START, 20000);
    EXPECT_FALSE(held(Button::Puls_GameA));
    EXPECT_FALSE(held(Button::Puls_Right));
    active = true;
    hold(XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_A, 20000);
    EXPECT_FALSE(held(Button::Puls_GameA));
    EXPECT_TRUE(held(Button::Puls_Fire));
    EXPECT_FALSE(held(Button::Puls_Right));
    hold(XINPUT_GAMEPAD_START, 20001);
    EXPECT_TRUE(held(Button::Puls_Right));
    hold(XINPUT_GAMEPAD_Y);
    active = false;
    hold(0);
    EXPECT_FALSE(held(Button::Puls_Time)) << "a release passes whatever window is active";
}

TEST_F(XInputPadsTest, APadPulledOutLetsGoOfWhatItHeld) {
    pads.Start(window);
    hold(XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_BACK, -30000);
    source.slots[0].reset();
    pads.Poll();
    EXPECT_FALSE(held(Button::Puls_Fire));
    EXPECT_FALSE(held(Button::Puls_GameB));
    EXPECT_FALSE(held(Button::Puls_Left));
    // Plugged in again with the same buttons down: they are pressed afresh.
    hold(XINPUT_GAMEPAD_A);
    EXPECT_TRUE(held(Button::Puls_Fire));
}

// Nothing reads the slots while no controller is connected; a device notification makes
// them be read for a while, and a connected controller keeps them read, by the window's
// timer.
TEST_F(XInputPadsTest, SlotsAreReadOnlyWhileAControllerIsConnectedOrJustReported) {
    pads.Start(window);
    EXPECT_FALSE(pads.Polling());
    int reads = source.reads;
    pumpFor(100);
    EXPECT_EQ(source.reads, reads) << "read with no controller connected";

    pads.OnDeviceChange(DBT_DEVNODES_CHANGED);
    EXPECT_FALSE(pads.Polling()) << "not a device of the HID class arriving or leaving";
    pads.OnDeviceChange(DBT_DEVICEARRIVAL);
    EXPECT_TRUE(pads.Polling());
    // Five rounds of the timer read every slot; a loaded machine may take longer than 50 ms.
    reads = source.reads;
    pumpUntil([&] { return source.reads - reads >= 4 * 5; }, 5000);
    EXPECT_GE(source.reads - reads, 4 * 5) << "the timer reads every slot";

    source.slots[2] = pressed(0);  // XInput shows the new controller
    now += XInputPads::kSettleMs;
    pumpOneRound();
    EXPECT_TRUE(pads.Polling()) << "a controller is connected";

    source.slots[2].reset();
    pads.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE);
    now += XInputPads::kSettleMs - 1;
    pumpOneRound();
    EXPECT_TRUE(pads.Polling()) << "still settling";
    now += 1;
    pumpUntil([&] { return !pads.Polling(); }, 5000);
    EXPECT_FALSE(pads.Polling());
    reads = source.reads;
    pumpFor(100);
    EXPECT_EQ(source.reads, reads) << "read after the last controller went";
}

TEST_F(XInputPadsTest, AControllerConnectedAtTheStartIsTakenAndPolled) {
    source.slots[3] = pressed(XINPUT_GAMEPAD_B);
    pads.Start(window);
    EXPECT_TRUE(pads.Polling());
    EXPECT_TRUE(held(Button::Puls_Fire2));
    source.slots[3] = pressed(0);
    pumpUntil([&] { return !held(Button::Puls_Fire2); }, 5000);
    EXPECT_FALSE(held(Button::Puls_Fire2)) << "the timer read the release";
}

// Wine's own XInput: it loads, and with no controller on this machine every slot is empty.
// A Windows without XInput's DLLs has no controllers, and nothing fails.
TEST(XInputLibrary, LoadsXInputAtRunTimeAndGoesWithoutIt) {
    XInputLibrary xinput;
    ASSERT_TRUE(xinput.Loaded());
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) EXPECT_FALSE(xinput.State(user));
    EXPECT_FALSE(xinput.State(XUSER_MAX_COUNT)) << "no fifth slot";

    XInputLibrary missing({L"no_such_xinput.dll"});
    EXPECT_FALSE(missing.Loaded());
    EXPECT_FALSE(missing.State(0));
}

}  // namespace
}  // namespace bw
