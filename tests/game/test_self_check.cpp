// The self-check finds each broken invariant of the machine state, and none in play.
#include <gtest/gtest.h>

#include <functional>

#include "game/play_rig.h"
#include "game/self_check.h"

namespace bw {
namespace {

using test::PlayRig;

// One change to a sound state of play and the message it must bring out. The change gets the whole
// handheld, so it can alter state fields and timers alike.
struct BreakCase {
    const char* name;
    std::function<void(Handheld&)> change;  // made to a game in play
    const char* broken;                     // part of the message; "" for none
};
void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << c.name;
}

class SelfCheck : public ::testing::TestWithParam<BreakCase> {};

TEST_P(SelfCheck, FindsTheBrokenInvariant) {
    const BreakCase& c = GetParam();
    PlayRig rig;
    rig.Begin(false);
    rig.StartGame(2);
    rig.At(3400);
    // The untouched game must pass first; otherwise a message found below could stem from the
    // set-up and not from the change.
    ASSERT_EQ(BrokenInvariant(rig.h), "");
    c.change(rig.h);
    const std::string broken = BrokenInvariant(rig.h);
    // The empty case needs its own comparison: find("") succeeds in every string, so the search
    // below would pass whatever was reported.
    if (*c.broken == '\0')
        EXPECT_EQ(broken, "");
    else
        EXPECT_NE(broken.find(c.broken), std::string::npos) << broken;
}

// Moves a game in play to a valid hit, bonus, miss or game-over state: play timers stopped,
// controls and shot off, one sequence timer on. Cases that then spoil one thing break just the
// rule they name. The stop has to come before the sequence timer is turned on.
void toSequence(Handheld& h, Timer& sequence) {
    h.BloccaTimers();
    h.st.ComandiAttivi = false;
    h.st.SparoPronto = false;
    sequence.SetEnabled(true);
}

// The score cases part the rules: 10000 is a multiple of 10 and breaks only the upper limit, -10
// only the lower one, and 15 is in range but off the step of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelfCheck,
    ::testing::Values(
        BreakCase{"HighestScore", [](Handheld& h) { h.st.Punteggio = 9990; }, ""},
        BreakCase{"AHitAlone", [](Handheld& h) { toSequence(h, h.TimerHit); }, ""},
        BreakCase{"BothEnemyTimers",
                  [](Handheld& h) {
                      // One of the two already runs at 3400 ms. Setting both makes the case
                      // independent of which one the draw chose.
                      h.TimerNemicoAttacca.SetEnabled(true);
                      h.TimerNemicoFinge.SetEnabled(true);
                  },
                  "both enemy timers"},
        BreakCase{"HitAndMiss",
                  [](Handheld& h) {
                      toSequence(h, h.TimerHit);
                      h.TimerMiss.SetEnabled(true);
                  },
                  "more than one of the hit"},
        BreakCase{"BonusAndGameOver",
                  [](Handheld& h) {
                      toSequence(h, h.TimerBonus);
                      h.TimerOver.SetEnabled(true);
                  },
                  "more than one of the hit"},
        BreakCase{"GameOverBesideAnEnemy",
                  [](Handheld& h) {
                      toSequence(h, h.TimerOver);
                      h.TimerNemicoAttacca.SetEnabled(true);
                  },
                  "a play timer runs beside"},
        BreakCase{"BlockerBesideAMiss",
                  [](Handheld& h) {
                      toSequence(h, h.TimerMiss);
                      h.TimerLingua.SetEnabled(true);
                  },
                  "a play timer runs beside"},
        BreakCase{"ScoreAbove9990", [](Handheld& h) { h.st.Punteggio = 10000; }, "score 10000"},
        BreakCase{"ScoreBelow0", [](Handheld& h) { h.st.Punteggio = -10; }, "score -10"},
        BreakCase{"ScoreOffTheStep", [](Handheld& h) { h.st.Punteggio = 15; }, "score 15"},
        BreakCase{"FourFish", [](Handheld& h) { h.st.Denti[2] = 4; }, "lane 2 holds 4 fish"},
        BreakCase{"NegativeFish", [](Handheld& h) { h.st.Denti[3] = -1; }, "lane 3 holds -1"},
        BreakCase{"ControlsDuringAHit",
                  [](Handheld& h) {
                      // Turned on again after toSequence has cleared it, so that the controls
                      // alone are wrong.
                      toSequence(h, h.TimerHit);
                      h.st.ComandiAttivi = true;
                  },
                  "controls are on outside play"},
        BreakCase{"ShotReadyAfterTheGame",
                  [](Handheld& h) {
                      // The timers are stopped and the controls turned off, but SparoPronto stays
                      // true from play. The ready shot alone must bring the message it shares with
                      // the controls.
                      h.BloccaTimers();
                      h.st.GiocoAttivo = false;
                      h.st.ComandiAttivi = false;
                  },
                  "controls are on outside play"},
        BreakCase{"FourMisses", [](Handheld& h) { h.st.NumMiss = 4; }, "miss count 4"},
        BreakCase{"NegativeMisses", [](Handheld& h) { h.st.NumMiss = -1; }, "miss count -1"},
        BreakCase{"GameTimerAfterTheGame",
                  [](Handheld& h) {
                      // The reverse of the case above: controls and shot are both off, while the
                      // blocker's and the enemy's timers are left running.
                      h.st.GiocoAttivo = false;
                      h.st.ComandiAttivi = false;
                      h.st.SparoPronto = false;
                  },
                  "a game timer runs outside a game"},
        BreakCase{"GameWithTheClockOff", [](Handheld& h) { h.st.Modo = 0; }, "clock never"}),
    test::CaseName{});

// EXPECT_DEATH runs the call in a child process and matches its error output, so the abort does
// not end the test program. The score is set without starting a game.
TEST(SelfCheckDeathTest, AbortsNamingTheBrokenInvariant) {
    PlayRig rig;
    rig.Begin(false);
    rig.h.st.Punteggio = 10005;
    EXPECT_DEATH(CheckInvariants(rig.h), "self-check: score 10005");
}

}  // namespace
}  // namespace bw
