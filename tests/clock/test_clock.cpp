// The clock between games: the live time, the five modes, the Time button and the
// start-up timer.
#include <gtest/gtest.h>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::PlayRig;

LocalDateTime at(int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    return {2026, month, day, hour, minute, second, ms};
}

// Every game segment is dark in the clock's modes.
void expectNoGameSegments(const PlayRig& rig) {
    // Goes through the whole panel and picks by group. A new group of game segments has to be
    // added to the switch, or default passes it over unchecked.
    for (std::size_t i = 0; i < kSegmentCount; ++i) {
        const Seg s = SegAt(i);
        switch (Info(s).group) {
            case Group::MissMark:
            case Group::Fish:
            case Group::Enemy:
            case Group::SideScene:
            case Group::Blocker:
            case Group::Player:
            case Group::Ball: EXPECT_FALSE(rig.h.panel.Lit(s)) << Info(s).name; break;
            default: break;
        }
    }
}

struct TimeCase {
    const char* name;
    int hour, minute;
    // Five cells from left to right, with _ for a dark one.
    const char* readout;
    const char* half;  // the lit one of TimeAM, TimePM
};
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeOfDay : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDay, TimeOneAndTimeTwoShowTheTwelveHourTime) {
    const TimeCase& c = GetParam();
    PlayRig rig;
    rig.Begin();
    // The clock runs on with the rig's time. Starting at second 30 keeps both readings, about a
    // second apart, within the same minute.
    rig.clock.Set(at(3, 5, c.hour, c.minute, 30));

    rig.Press(Button::Puls_Time);
    // Until the first tick the digits keep the start-up 8s; cell 5 is already clear.
    EXPECT_EQ(rig.Readout(), "8888_");
    // The first tick comes 1 ms after the press, and the ones after it are 1000 ms apart. That is
    // why these tests look at 1 and then at 1001.
    rig.At(1);
    EXPECT_EQ(rig.Readout(), c.readout);
    EXPECT_EQ(rig.Labels(), std::string("Time1 TimePP ") + c.half);
    EXPECT_EQ(rig.h.TimerOrologio.Interval(), 1000);

    rig.Press(Button::Puls_Time);
    rig.At(1001);
    EXPECT_EQ(rig.Readout(), c.readout);
    EXPECT_EQ(rig.Labels(), std::string("Time2 TimePP ") + c.half);
}

// Hours 0 to 11 light TimeAM and 12 to 23 TimePM. Hour 0 shows as 12, so 0:07 reads 1207_, and 13
// shows as 1 with its tens cell dark, so 13:45 reads _145_.
INSTANTIATE_TEST_SUITE_P(Clock, TimeOfDay,
                         ::testing::Values(TimeCase{"At0007", 0, 7, "1207_", "TimeAM"},
                                           TimeCase{"At0059", 0, 59, "1259_", "TimeAM"},
                                           TimeCase{"At0905", 9, 5, "_905_", "TimeAM"},
                                           TimeCase{"At1159", 11, 59, "1159_", "TimeAM"},
                                           // noon's hour is afternoon
                                           TimeCase{"At1200", 12, 0, "1200_", "TimePM"},
                                           TimeCase{"At1230", 12, 30, "1230_", "TimePM"},
                                           TimeCase{"At1345", 13, 45, "_145_", "TimePM"},
                                           TimeCase{"At2230", 22, 30, "1030_", "TimePM"}),
                         test::CaseName{});

struct DateCase {
    const char* name;
    int month, day;
    const char* readout;
};
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, DateModeShowsMonthAndDayReadOnce) {
    const DateCase& c = GetParam();
    PlayRig rig;
    rig.Begin();
    // One minute before midnight, so that the day would soon change under a display that kept
    // reading the clock.
    rig.clock.Set(at(c.month, c.day, 23, 59, 0));
    for (int press = 0; press < 4; ++press) rig.Press(Button::Puls_Time);  // Time1 .. Date

    EXPECT_EQ(rig.h.st.Modo, 4);
    EXPECT_EQ(rig.Readout(), c.readout);
    EXPECT_EQ(rig.Labels(), "Date TimePP");
    // Past midnight the date on screen stays as it was read.
    rig.clock.Set(at(c.month % 12 + 1, 28, 0, 1));
    // Day 28 is in none of the cases and the month has moved on by one, December to January by 12
    // % 12 + 1 = 1. A second reading of the date within these two minutes would therefore show.
    rig.At(2 * 60 * 1000);
    EXPECT_EQ(rig.Readout(), c.readout);
}

// Month and day take two cells each, and a single digit leaves the first of them dark: March 5 is
// _3 then _5, October 1 is 10 then _1. The fifth cell stays dark.
INSTANTIATE_TEST_SUITE_P(Clock, Dates,
                         ::testing::Values(DateCase{"March5", 3, 5, "_3_5_"},
                                           DateCase{"December25", 12, 25, "1225_"},
                                           DateCase{"January10", 1, 10, "_110_"},
                                           DateCase{"October1", 10, 1, "10_1_"}),
                         test::CaseName{});

TEST(ClockModes, TheTimeButtonCyclesThroughTheFiveModes) {
    struct Step {
        int modo;
        const char* labels;
        const char* readout;
        bool liveTime;
    };
    // Six presses for five modes: the last one proves that mode 5 leads back to mode 1. Alarm
    // shows 12:00 AM while the clock stands at 14:05, so its digits are not the live time.
    const Step cycle[] = {
        {1, "Time1 TimePP TimePM", "_205_", true},  {2, "Time2 TimePP TimePM", "_205_", true},
        {3, "Alarm TimePP TimeAM", "1200_", false}, {4, "Date TimePP", "1225_", false},
        {5, "Chrono TimePP", "00000", false},       {1, "Time1 TimePP TimePM", "_205_", true},
    };
    PlayRig rig;
    rig.Begin();
    rig.clock.Set(at(12, 25, 14, 5));
    Millis t = 0;
    for (const Step& step : cycle) {
        rig.Press(Button::Puls_Time);
        // Ten milliseconds let the quick first tick after a press draw the time. The whole cycle
        // takes 60 ms, so no result waits for a tick a full second later.
        rig.At(t += 10);
        SCOPED_TRACE(step.labels);
        EXPECT_EQ(rig.h.st.Modo, step.modo);
        EXPECT_EQ(rig.Labels(), step.labels);
        EXPECT_EQ(rig.Readout(), step.readout);
        // The clock's timer runs in the two time modes only; Alarm, Date and Chrono have to stop
        // it.
        EXPECT_EQ(rig.h.TimerOrologio.Enabled(), step.liveTime);
        expectNoGameSegments(rig);
    }
}

TEST(ClockModes, LiveTimeTicksEverySecondFromTheModesEntry) {
    PlayRig rig;
    rig.Begin();
    // Half a second before noon, so that the change falls between two ticks and not on one.
    rig.clock.Set(at(6, 1, 11, 59, 59, 500));
    rig.Press(Button::Puls_Time);
    rig.At(1);
    EXPECT_EQ(rig.Readout(), "1159_");
    EXPECT_EQ(rig.Labels(), "Time1 TimePP TimeAM");
    // Noon came at 500 ms; the display follows at the tick 1000 ms after the first.
    rig.At(1000);
    EXPECT_EQ(rig.Readout(), "1159_");
    rig.At(1001);
    EXPECT_EQ(rig.Readout(), "1200_");
    EXPECT_EQ(rig.Labels(), "Time1 TimePP TimePM");
    // The ticks fall at 1, 1001 and 2001, counted from the press and not from the clock's own full
    // seconds.
    EXPECT_EQ(rig.h.TimerOrologio.Due(), 2001);
}

// Each of the three buttons: only the left button acts; the first left press turns the
// clock on and nothing more, the second acts as the button does.
struct ButtonCase {
    const char* name;
    Button button;
    // A game button leaves the mode at 1 and starts a game in it; only the Time button moves on to
    // mode 2.
    int modoAfterSecond;
    bool gameAfterSecond;
};
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ClockButtons, OnlyTheLeftButtonActsAndTheFirstPressTurnsTheClockOn) {
    const ButtonCase& c = GetParam();
    PlayRig rig;
    rig.Begin();
    for (MouseButton other : {MouseButton::Right, MouseButton::Middle}) {
        rig.Down(c.button, other);
        // A button's picture is hidden while it is held down, so a picture still shown means the
        // press was ignored.
        EXPECT_TRUE(rig.h.panel.Shown(c.button));
        EXPECT_EQ(rig.h.st.Modo, 0);
    }
    rig.Down(c.button);
    EXPECT_FALSE(rig.h.panel.Shown(c.button));
    // The mode changes on the way down, before any release. Only the left button's release brings
    // the picture back, as the steps below show with the right one first.
    EXPECT_EQ(rig.h.st.Modo, 1);
    EXPECT_FALSE(rig.h.st.GiocoAttivo);
    rig.Up(c.button, MouseButton::Right);
    EXPECT_FALSE(rig.h.panel.Shown(c.button));
    rig.Up(c.button);
    EXPECT_TRUE(rig.h.panel.Shown(c.button));
    rig.At(1);
    EXPECT_EQ(rig.Labels(), "Time1 TimePP TimeAM");
    expectNoGameSegments(rig);

    rig.Press(c.button);
    EXPECT_EQ(rig.h.st.Modo, c.modoAfterSecond);
    EXPECT_EQ(rig.h.st.GiocoAttivo, c.gameAfterSecond);
}

INSTANTIATE_TEST_SUITE_P(Clock, ClockButtons,
                         ::testing::Values(ButtonCase{"Time", Button::Puls_Time, 2, false},
                                           ButtonCase{"GameA", Button::Puls_GameA, 1, true},
                                           ButtonCase{"GameB", Button::Puls_GameB, 1, true}),
                         test::CaseName{});

TEST(StartUpTimer, TurnsTheClockOnThirtySecondsAfterPlayWhenNoButtonDid) {
    PlayRig rig;
    rig.Begin();
    rig.h.TimerStartUp.SetEnabled(true);  // as PLAY does
    // The last millisecond before the timer is due: the mode is still 0 and all five cells hold
    // the start-up 8s.
    rig.At(29999);
    EXPECT_EQ(rig.h.st.Modo, 0);
    EXPECT_EQ(rig.Readout(), "88888");
    rig.At(30000);
    EXPECT_EQ(rig.h.st.Modo, 1);
    EXPECT_FALSE(rig.h.TimerStartUp.Enabled());
    // The mode changes at 30000, but labels and digits wait for the clock's first tick, 1 ms
    // later.
    rig.At(30001);
    EXPECT_EQ(rig.Labels(), "Time1 TimePP TimeAM");
    EXPECT_EQ(rig.Readout(), "1000_");
}

TEST(StartUpTimer, ItsTickChangesNothingOnceAButtonTurnedTheClockOnEvenDuringAHit) {
    PlayRig rig;
    rig.Begin();
    rig.h.TimerStartUp.SetEnabled(true);
    rig.At(1000);
    rig.StartGame(1);  // a Time press turns the clock on, Game A starts a game
    rig.At(3400);
    rig.HitEnemy();  // stops every game timer, not the start-up timer
    EXPECT_TRUE(rig.h.TimerStartUp.Enabled());
    rig.FinishHit();
    // After StartGame the rig counts from the game's start, while the start-up timer was armed at
    // 0. A game started at 1000 would put the tick at 29000 on the rig's scale.
    const Millis tick = 30000 - rig.origin;  // the origin is the game's start
    rig.At(tick - 1);
    // Proves that the tick is still to come, so the checks after it do test its effect.
    ASSERT_TRUE(rig.h.TimerStartUp.Enabled());
    rig.At(tick);
    EXPECT_FALSE(rig.h.TimerStartUp.Enabled());
    EXPECT_EQ(rig.h.st.Modo, 1);
    EXPECT_TRUE(rig.h.st.GiocoAttivo && rig.h.st.ComandiAttivi);
    EXPECT_EQ(rig.Labels(), "GameA Nota");
    EXPECT_EQ(rig.Readout(), "__10_");
}

}  // namespace
}  // namespace bw
