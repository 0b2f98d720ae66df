// The player's keys and their latch, the ball's flight, absorption and the blocker.
#include <gtest/gtest.h>

#include <sstream>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::PlayRig;

// In play at 3400 ms: the enemy feints in lane 3, player and blocker in lane 2.
void startPlaying(PlayRig& rig, int type = 1) {
    rig.Begin();
    // Queued before StartGame, so the first enemy, which appears at 3400 ms, finds lane 3 waiting
    // for it.
    rig.random.enemyLanes = {3};
    rig.StartGame(type);
    rig.At(3400);
}

// Names of the buttons not shown on the panel, separated by one space, or "" when all are shown.
// They come in the order of the enum, not of the presses: left then right still reads "Puls_Right
// Puls_Left".
std::string hiddenButtons(const PlayRig& rig) {
    std::string out;
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        const Button b = static_cast<Button>(i);
        if (rig.h.panel.Shown(b)) continue;
        if (!out.empty()) out += ' ';
        out += Info(b).name;
    }
    return out;
}

// Plays a script of key events: "vL" key-down, "^L" key-up, "w150" wait 150 ms. Keys:
// L left, R right, C Ctrl, A Alt, X a key that does nothing. Returns the balls thrown.
int play(PlayRig& rig, const std::string& script) {
    // Extraction splits at white space, so the events of a script must be separated by blanks.
    std::istringstream in(script);
    std::string ev;
    int throws = 0;
    while (in >> ev) {
        // Cleared before the event, so that the count below sees this event's entries alone and no
        // throw is counted twice.
        rig.log.clear();
        if (ev[0] == 'w') {
            rig.After(std::stoi(ev.substr(1)));
        } else {
            // Only the second character names the key. Whatever is not L, R, C or A becomes 65, so
            // X needs no branch of its own.
            const std::uint16_t key = ev[1] == 'L'   ? kKeyLeft
                                      : ev[1] == 'R' ? kKeyRight
                                      : ev[1] == 'C' ? kKeyCtrl
                                      : ev[1] == 'A' ? kKeyAlt
                                                     : 65;
            if (ev[0] == 'v')
                rig.KeyDown(key);
            else
                rig.KeyUp(key);
        }
        // A throw shows in the log as the lighting of a ball picture of stage A. The later stages
        // end in B, C or D and add nothing, so one flight counts once. The prefix is tested first,
        // which keeps back() off an empty entry.
        for (const auto& e : rig.log) throws += e.starts_with("+Im_Sparo") && e.back() == 'A';
    }
    return throws;
}

// A script and the state it must leave. Each script starts in lane 2 with all keys up; hidden
// lists buttons in enum order, and ball is lane digit plus stage letter, or "" for none.
struct LatchCase {
    const char* name;
    const char* script;
    int lane;
    bool latched;
    const char* hidden;
    const char* ball;
    int throws;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LatchCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyLatch : public ::testing::TestWithParam<LatchCase> {};

TEST_P(KeyLatch, OneActionPerPressForAllFourKeys) {
    const LatchCase& c = GetParam();
    PlayRig rig;
    startPlaying(rig);
    const int throws = play(rig, c.script);
    // The lane is checked twice, in the machine's state and on the panel, so a move that changes
    // one without the other fails.
    EXPECT_EQ(rig.h.st.PosOmino, c.lane);
    EXPECT_EQ(rig.PlayerLane(), c.lane);
    EXPECT_EQ(rig.h.st.TastoPremuto, c.latched);
    EXPECT_EQ(hiddenButtons(rig), c.hidden);
    EXPECT_EQ(rig.Ball(), c.ball);
    EXPECT_EQ(throws, c.throws);
}

// In "vL vR ^L vR" the first key moves 2 to 1 and takes the latch, vR is refused, ^L frees the
// latch and the repeated vR moves 1 to 2. In "vC ^C vC w150 vC ^C vC" the second vC takes the
// latch while the ball still flies, so its repeat after the wait throws nothing; the press after
// the next release throws ball two.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyLatch,
    ::testing::Values(
        LatchCase{"HeldArrowMovesOneLane", "vL vL vL vL", 1, true, "Puls_Left", "", 0},
        LatchCase{"EachReleaseAllowsAMove", "vL ^L vR ^R vR ^R", 3, false, "", "", 0},
        LatchCase{"EdgeLaneTakesTheLatch", "vL ^L vL vR", 1, true, "Puls_Right Puls_Left", "", 0},
        LatchCase{"AfterAReleaseTheHeldKeysRepeatActs", "vL vR ^L vR", 2, true, "Puls_Right", "",
                  0},
        LatchCase{"AnyKeysReleaseFreesTheLatch", "vL vX ^X vR", 2, true, "Puls_Right Puls_Left", "",
                  0},
        LatchCase{"CtrlThrows", "vC", 2, true, "Puls_Fire", "2A", 1},
        LatchCase{"AltThrowsAndHidesOnlyItsButton", "vA", 2, true, "Puls_Fire2", "2A", 1},
        LatchCase{"BothFireKeysThrowOneBall", "vC vA", 2, true, "Puls_Fire2 Puls_Fire", "2A", 1},
        // The ball is absorbed 100 ms after the throw (the blocker is in lane 2).
        LatchCase{"PressDuringTheFlightThrowsNothing", "vC ^C vC w150 vC", 2, true, "Puls_Fire", "",
                  1},
        LatchCase{"NewPressAfterAReleaseThrows", "vC ^C vC w150 vC ^C vC", 2, true, "Puls_Fire",
                  "2A", 2},
        LatchCase{"TheBallStaysInItsLane", "vC ^C vL ^L", 1, false, "", "2A", 1}),
    test::CaseName{});

struct FlightCase {
    const char* name;
    int type;
    Millis shot;
};
void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << c.name;
}

class BallFlight : public ::testing::TestWithParam<FlightCase> {};

// The blocker stands in lane 2 when play begins and would take a ball there at its first tick, so
// the throw is made from lane 1 to see all four stages.
TEST_P(BallFlight, EachStageStandsOneShotInterval) {
    const FlightCase& c = GetParam();
    PlayRig rig;
    startPlaying(rig, c.type);
    rig.MovePlayerTo(1);
    rig.Throw();
    rig.MovePlayerTo(2);  // the ball keeps its lane
    EXPECT_EQ(rig.Ball(), "1A");
    EXPECT_EQ(rig.h.st.CorsiaSparo, 1);
    // Entry k is what must be lit after tick k; the last, "", is the ball gone at the fourth.
    const char* stages[] = {"1A", "1B", "1C", "1D", ""};
    for (int k = 1; k <= 4; ++k) {
        // Looks 1 ms before and exactly at each tick. With 80 ms, 1A still stands at 3479, 1B
        // comes at 3480, and the ball is gone at 3720.
        rig.At(3400 + k * c.shot - 1);
        EXPECT_EQ(rig.Ball(), stages[k - 1]) << k;
        rig.At(3400 + k * c.shot);
        EXPECT_EQ(rig.Ball(), stages[k]) << k;
        EXPECT_EQ(rig.Plays("Shoot"), 0);  // the flight is silent
    }
    EXPECT_TRUE(rig.h.st.SparoPronto);  // no hit: the enemy is in lane 3
    EXPECT_FALSE(rig.h.TimerSparo.Enabled());
    EXPECT_FALSE(rig.h.TimerHit.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Shot, BallFlight,
                         ::testing::Values(FlightCase{"GameA", 1, 100}, FlightCase{"GameB", 2, 80}),
                         test::CaseName{});

// The blocker is tested at the ball's first tick only, against its lane at that moment.
struct AbsorbCase {
    const char* name;
    int blockerWait;  // the blocker moves to lane 1 this long after 3000 ms
    int lane;         // of the throw
    Millis throwAt;
    // "" when the blocker took the ball, otherwise the second stage of the throw's lane.
    const char* afterFirstTick;
};
void PrintTo(const AbsorbCase& c, std::ostream* os) {
    *os << c.name;
}

class Absorption : public ::testing::TestWithParam<AbsorbCase> {};

TEST_P(Absorption, TheBlockerInTheLaneAtTheFirstTickTakesTheBall) {
    const AbsorbCase& c = GetParam();
    PlayRig rig;
    rig.Begin();
    // The wait is drawn when the controls come on at 3000 ms. With 200 the blocker enters lane 1
    // at 3200: a throw at 3150 has its first tick at 3250 and is absorbed, one at 3050 has it at
    // 3150 and flies on.
    rig.random.blockerWaits = {c.blockerWait};
    rig.random.blockerLanes = {1};
    rig.StartGame(1);
    rig.At(c.throwAt);
    rig.MovePlayerTo(c.lane);
    rig.Throw();
    rig.At(c.throwAt + 100);
    EXPECT_EQ(rig.Ball(), c.afterFirstTick);
    // An absorbed ball stops the shot timer and makes a new throw possible at once; a ball in
    // flight keeps the timer on and the shot not ready.
    const bool absorbed = std::string(c.afterFirstTick).empty();
    EXPECT_EQ(rig.h.st.SparoPronto, absorbed);
    EXPECT_EQ(rig.h.TimerSparo.Enabled(), !absorbed);
}

INSTANTIATE_TEST_SUITE_P(
    Shot, Absorption,
    ::testing::Values(AbsorbCase{"BlockerAlreadyInTheLane", 3000, 2, 3000, ""},
                      AbsorbCase{"BlockerArrivedAfterTheThrow", 200, 1, 3150, ""},
                      AbsorbCase{"BlockerArrivesAfterTheFirstTick", 200, 1, 3050, "1B"}),
    test::CaseName{});

TEST(Absorption, ABallThatPassesTheBlockerHitsTheEnemyThatAppearedInItsLane) {
    PlayRig rig;
    rig.Begin();
    rig.random.blockerWaits = {200};
    rig.random.blockerLanes = {1};
    rig.random.enemyLanes = {1};
    rig.StartGame(1);
    rig.At(3050);
    rig.MovePlayerTo(1);
    rig.Throw();
    rig.At(3350);  // the blocker came into lane 1 at 3200, behind the ball
    EXPECT_EQ(rig.BlockerLane(), 1);
    EXPECT_EQ(rig.Ball(), "1D");
    rig.At(3449);
    EXPECT_EQ(rig.EnemyLane(), 1);  // since 3400
    // The throw at 3050 ticks at 3150, 3250, 3350 and 3450. The enemy's lane counts at the fourth
    // tick, so an enemy that appeared long after the throw is still hit.
    rig.At(3450);
    EXPECT_EQ(rig.Ball(), "");
    EXPECT_TRUE(rig.h.TimerHit.Enabled());
    EXPECT_EQ(rig.h.TimerHit.Interval(), 50);
    EXPECT_EQ(rig.h.st.FaseHit, 1);
    // The hit sequence takes over alone: controls and shot are off, and the play timers are
    // stopped with them.
    EXPECT_FALSE(rig.h.st.ComandiAttivi || rig.h.st.SparoPronto);
    for (const Timer* t : {&rig.h.TimerLingua, &rig.h.TimerSparo, &rig.h.TimerNemicoAttacca,
                           &rig.h.TimerNemicoFinge, &rig.h.TimerAvvioGioco})
        EXPECT_FALSE(t->Enabled());
}

TEST(Blocker, MovesToAnotherLaneAtEachTickAndDrawsItsNextWaitAfterAReseed) {
    PlayRig rig;
    rig.Begin();
    rig.random.blockerWaits = {200, 2600};
    // At 3200 the blocker is in lane 2, so both 2s are refused and 3 is taken; at 5800 it leaves
    // lane 3 for lane 1.
    rig.random.blockerLanes = {2, 2, 3, 1};  // two draws of its own lane are drawn again
    rig.StartGame(1);
    rig.At(3199);
    EXPECT_EQ(rig.BlockerLane(), 2);
    rig.At(3200);
    EXPECT_EQ(rig.h.st.PosLingua, 3);
    EXPECT_EQ(rig.BlockerLane(), 3);
    EXPECT_EQ(rig.random.reseeds.back(), rig.clock.Now().MillisOfDay());
    EXPECT_EQ(rig.h.TimerLingua.Interval(), 2600);
    // Due is on the scheduler's clock while At counts from rig.origin, hence the sum.
    EXPECT_EQ(rig.h.TimerLingua.Due(), rig.origin + 3200 + 2600);
    rig.At(5799);
    EXPECT_EQ(rig.BlockerLane(), 3);
    rig.At(5800);
    EXPECT_EQ(rig.BlockerLane(), 1);
    // An empty queue shows that the refused draws were really made and not skipped.
    EXPECT_TRUE(rig.random.blockerLanes.empty());
    // Both queued waits are used up by now; 3000 is what the rig's random source gives after them.
    EXPECT_EQ(rig.h.TimerLingua.Interval(), 3000);
}

}  // namespace
}  // namespace bw
