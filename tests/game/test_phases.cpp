// What the keys and the handheld's buttons do in each phase of a game.
#include <gtest/gtest.h>

#include <functional>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::PlayRig;

// Brings a fresh Game A to a phase and leaves it in its middle.
struct PhaseCase {
    const char* name;
    // Runs right after StartGame(1) and must stop where the game is active but the commands are
    // not, which the test asserts before it presses anything.
    std::function<void(PlayRig&)> reach;
};
void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

// Sends each new enemy to lane 1 with an attack as the default choice, so that lane loses its fish
// and misses follow. Three misses of 13440 ms plus 4541 ms each make 53943 ms, well within the
// 120000 ms limit.
void untilThen(PlayRig& rig, const std::function<bool()>& phase) {
    rig.random.nextEnemyLane = [] { return 1; };
    rig.random.choice = test::kAttack;
    rig.RunUntil(phase, 120000);
    // Lands inside the phase: a miss sequence runs 4541 ms, and the first game-over step comes
    // only after 2500 ms.
    rig.After(1000);
}

const PhaseCase kPhases[] = {
    {"StartSequence", [](PlayRig& rig) { rig.At(1000); }},
    {"Hit",
     [](PlayRig& rig) {
         rig.At(3400);
         rig.HitEnemy();
         // Between the hit's steps at 225 and 475 ms, with the enemy still flashing.
         rig.After(300);
     }},
    {"Bonus",
     [](PlayRig& rig) {
         rig.At(3400);
         rig.ScoreTo(990);
         rig.HitEnemy();
         rig.FinishHit();
         // The hit from 990 brings the score to 1000 and starts the bonus; 2000 ms falls between
         // its steps at 1750 and 2250 ms.
         rig.After(2000);
     }},
    {"Miss",
     [](PlayRig& rig) {
         rig.At(3400);
         untilThen(rig, [&] { return rig.h.TimerMiss.Enabled(); });
     }},
    {"GameOverWait",
     [](PlayRig& rig) {
         rig.At(3400);
         untilThen(rig, [&] { return rig.h.TimerOver.Enabled(); });
     }},
};

class GamePhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(GamePhases, KeysAndButtonsOnlyShowTheirPressedPicture) {
    PlayRig rig;
    rig.Begin();
    rig.StartGame(1);
    GetParam().reach(rig);
    ASSERT_TRUE(rig.h.st.GiocoAttivo);
    ASSERT_FALSE(rig.h.st.ComandiAttivi);
    // No time is advanced after this snapshot, so any difference found below comes from a press or
    // a release.
    const std::string before = rig.Describe();
    const std::pair<std::uint16_t, Button> keys[] = {{kKeyCtrl, Button::Puls_Fire},
                                                     {kKeyAlt, Button::Puls_Fire2},
                                                     {kKeyLeft, Button::Puls_Left},
                                                     {kKeyRight, Button::Puls_Right}};
    for (const auto& [key, picture] : keys) {
        rig.KeyDown(key);
        // Shown is false while the control is held and true again once it is released.
        EXPECT_FALSE(rig.h.panel.Shown(picture)) << key;
        EXPECT_EQ(rig.Describe(), before) << key;
        rig.KeyUp(key);
        EXPECT_TRUE(rig.h.panel.Shown(picture)) << key;
    }
    for (Button b : {Button::Puls_GameA, Button::Puls_GameB, Button::Puls_Time}) {
        rig.Down(b);
        EXPECT_FALSE(rig.h.panel.Shown(b)) << Info(b).name;
        EXPECT_EQ(rig.Describe(), before) << Info(b).name;
        rig.Up(b);
        EXPECT_TRUE(rig.h.panel.Shown(b)) << Info(b).name;
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, GamePhases, ::testing::ValuesIn(kPhases), test::CaseName{});

TEST(ClockPhase, KeysOnlyShowTheirPressedPicture) {
    PlayRig rig;
    rig.Begin();
    rig.Press(Button::Puls_Time);
    // The clock's labels follow a mode change by a moment, so the snapshot waits for them.
    rig.At(10);
    const std::string before = rig.Describe();
    for (std::uint16_t key : {kKeyCtrl, kKeyAlt, kKeyLeft, kKeyRight}) {
        rig.KeyDown(key);
        EXPECT_EQ(rig.Describe(), before) << key;
        rig.KeyUp(key);
    }
}

// The 30 s after a game over: Game A or B starts a game at once, Time shows Time1, and
// the return to the clock that was due never comes.
struct PauseCase {
    const char* name;
    Button button;
    bool newGame;
};
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(ClosingPause, AButtonCancelsTheReturnToTheClock) {
    const PauseCase& c = GetParam();
    PlayRig rig;
    rig.Begin();
    rig.StartGame(1);
    rig.At(3400);
    rig.PlayToGameOver();
    // Read before the press, because the button stops this timer. The press then comes 10 s into
    // the 30 s pause.
    const Millis returnDue = rig.h.TimerOver.Due();
    rig.After(10000);
    rig.Press(c.button);
    EXPECT_FALSE(rig.h.TimerOver.Enabled());
    if (c.newGame) {
        EXPECT_TRUE(rig.h.st.GiocoAttivo);
        EXPECT_EQ(rig.h.st.NumMiss, 0);
        EXPECT_EQ(rig.MissMarks(), 0);
        EXPECT_EQ(rig.Labels(), c.button == Button::Puls_GameA ? "GameA Nota" : "GameB Nota");
    } else {
        EXPECT_EQ(rig.h.st.Modo, 1);
        rig.After(1);
        EXPECT_EQ(rig.Labels(), "Time1 TimePP TimeAM");
        // Leaves Time1, the mode the cancelled return would set; otherwise a return that still
        // came would look the same.
        rig.Press(Button::Puls_Time);  // a mode chosen in the pause stays on
    }
    const std::string labels = rig.Labels();
    // One millisecond past the due time, since the return sets the mode first and its labels
    // appear 1 ms later.
    rig.sched.AdvanceTo(returnDue + 1);
    EXPECT_EQ(rig.Labels(), labels);
    EXPECT_EQ(rig.h.st.GiocoAttivo, c.newGame);
}

INSTANTIATE_TEST_SUITE_P(Phases, ClosingPause,
                         ::testing::Values(PauseCase{"GameA", Button::Puls_GameA, true},
                                           PauseCase{"GameB", Button::Puls_GameB, true},
                                           PauseCase{"Time", Button::Puls_Time, false}),
                         test::CaseName{});

}  // namespace
}  // namespace bw
