// A ball on the enemy: the hit's steps, the points and the speed they bring, the bonus at
// every thousand points.
#include <gtest/gtest.h>

#include <array>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::kAttack;
using test::PlayRig;

struct HitCase {
    const char* name;
    int type;
    Millis shot;
    int startEnemy, firstHitEnemy;
};
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class HitSequence : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitSequence, FlashesThenScoresTenAfterTwiceTheEnemyInterval) {
    const HitCase& c = GetParam();
    PlayRig rig;
    rig.Begin();
    rig.random.enemyLanes = {1, 3};
    rig.random.choices = {kAttack};
    rig.StartGame(c.type);
    rig.At(3400);
    rig.HitEnemy();
    const Millis hit = 3400 + 4 * c.shot;
    ASSERT_EQ(rig.T(), hit);
    EXPECT_FALSE(rig.h.st.ComandiAttivi || rig.h.st.SparoPronto);

    struct Step {
        Millis at;  // from the hit
        int enemyLane;
        const char* sample;
    };
    const Millis last = 975 + 2 * c.startEnemy;
    const Step steps[] = {{50, 0, "Enemy"},  {225, 1, "Shoot"}, {475, 0, "Enemy"},
                          {725, 1, "Shoot"}, {975, 0, "Enemy"}, {last, 3, "Enemy"}};
    int lane = 1;  // the attacked lane's enemy stands until the first step
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        rig.At(hit + s.at - 1);
        EXPECT_EQ(rig.EnemyLane(), lane);
        EXPECT_EQ(rig.Readout(), "___0_");  // the points come at the last step only
        EXPECT_FALSE(rig.h.TimerLingua.Enabled() || rig.h.TimerNemicoAttacca.Enabled() ||
                     rig.h.TimerNemicoFinge.Enabled());
        rig.At(hit + s.at);
        lane = s.enemyLane;
        EXPECT_EQ(rig.EnemyLane(), lane);
        if (lane) {
            EXPECT_EQ(rig.EnemyPose(), 1);
        }
        EXPECT_EQ(rig.Plays(s.sample), 1);
        EXPECT_EQ(rig.Plays(s.sample == std::string("Enemy") ? "Shoot" : "Enemy"), 0);
        if (s.at < last) {  // the flashes: the enemy first, the sample after it
            EXPECT_EQ(rig.log.back(), std::string("play ") + s.sample);
            EXPECT_FALSE(rig.log.front().starts_with("play "));
        }
    }
    EXPECT_EQ(rig.log.back(), "Im_NumPos3=1");  // the new enemy came before the points
    EXPECT_EQ(rig.Readout(), "__10_");
    EXPECT_EQ(rig.h.st.Punteggio, 10);
    EXPECT_TRUE(rig.h.st.ComandiAttivi && rig.h.st.SparoPronto);
    EXPECT_FALSE(rig.h.TimerHit.Enabled());
    EXPECT_EQ(rig.h.st.FaseHit, 7);
    EXPECT_TRUE(rig.h.TimerLingua.Enabled());
    // Entry 1 after the first hit: slower than the start's entry 2.
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), c.firstHitEnemy);
    EXPECT_EQ(rig.h.TimerNemicoFinge.Interval(), c.firstHitEnemy);
    EXPECT_EQ(rig.h.TimerNemicoFinge.Due(), rig.origin + hit + last + c.firstHitEnemy);
}

INSTANTIATE_TEST_SUITE_P(Hit, HitSequence,
                         ::testing::Values(HitCase{"GameA", 1, 100, 320, 340},
                                           HitCase{"GameB", 2, 80, 260, 280}),
                         test::CaseName{});

TEST(HitSequence, ABallBeforeTheFirstEnemyOfAGameScoresNothing) {
    PlayRig rig;
    rig.Begin();
    rig.StartGame(1);
    rig.At(3400);
    rig.PlayToGameOver();  // the last enemy stood in lane 1
    ASSERT_EQ(rig.h.st.PosNemico, 1);
    rig.StartGame(2);
    rig.At(3000);
    rig.MovePlayerTo(1);
    rig.Throw();
    rig.At(3320);  // four 80 ms stages, before the first enemy at 3400
    EXPECT_EQ(rig.Ball(), "");
    EXPECT_TRUE(rig.h.st.SparoPronto);
    EXPECT_FALSE(rig.h.TimerHit.Enabled());
    EXPECT_TRUE(rig.h.TimerAvvioGioco.Enabled());
    rig.At(3400);
    EXPECT_GT(rig.EnemyLane(), 0);
}

// The enemy interval by the score's hundreds digit, then from the start again at 1000.
struct SpeedCase {
    const char* name;
    int type;
    int start;
    std::array<int, 10> byHundreds;
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class SpeedTable : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTable, EachHitSetsTheEnemyIntervalFromTheScore) {
    const SpeedCase& c = GetParam();
    PlayRig rig;
    rig.Begin(false);
    rig.StartGame(c.type);
    rig.At(3400);
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), c.start);
    for (int score = 10; score <= 1000; score += 10) {
        SCOPED_TRACE(score);
        const int before = rig.h.TimerNemicoAttacca.Interval();
        rig.HitEnemy();
        const Millis points = rig.T() + 975 + 2 * before;
        rig.At(points - 1);
        ASSERT_EQ(rig.h.st.Punteggio, score - 10);
        rig.At(points);
        ASSERT_EQ(rig.h.st.Punteggio, score);
        const int expected = c.byHundreds[score % 1000 / 100];
        EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), expected);
        EXPECT_EQ(rig.h.TimerNemicoFinge.Interval(), expected);
        if (score < 1000) {
            // The new enemy's timer runs the new interval from the last step.
            EXPECT_EQ(rig.h.TimerNemicoFinge.Due(), rig.sched.Now() + expected);
        }
    }
    EXPECT_TRUE(rig.h.TimerBonus.Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Speed, SpeedTable,
    ::testing::Values(
        SpeedCase{"GameA", 1, 320, {340, 320, 300, 290, 285, 280, 270, 260, 255, 250}},
        SpeedCase{"GameB", 2, 260, {280, 260, 250, 230, 220, 210, 200, 190, 180, 170}}),
    test::CaseName{});

TEST(Bonus, AtAThousandTheShowPlaysAndEveryLaneGetsItsFishBack) {
    PlayRig rig;
    rig.Begin();
    rig.StartGame(1);
    rig.At(3400);
    rig.ScoreTo(980);
    rig.EmptyLaneWithAHit(1);
    rig.FinishHit();
    ASSERT_EQ(rig.h.st.Punteggio, 990);
    ASSERT_EQ(rig.h.st.Denti[1], 0);
    rig.HitEnemy();
    rig.FinishHit();
    const Millis began = rig.T();
    const StatoMacchina& st = rig.h.st;
    EXPECT_EQ(st.Punteggio, 1000);
    EXPECT_EQ(rig.Readout(), "1000_");
    EXPECT_EQ(rig.EnemyLane(), 0);
    EXPECT_EQ(rig.Plays("Enemy"), 1);  // the new enemy's sample is still heard
    EXPECT_FALSE(st.ComandiAttivi || st.SparoPronto);
    EXPECT_FALSE(rig.h.TimerLingua.Enabled() || rig.h.TimerNemicoAttacca.Enabled() ||
                 rig.h.TimerNemicoFinge.Enabled());
    EXPECT_TRUE(rig.h.TimerBonus.Enabled());
    EXPECT_EQ(rig.h.TimerBonus.Interval(), 750);
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), 340);  // entry 1 again

    const int lanes[] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE(step);
        const Millis at = 750 + (step - 1) * 500;
        rig.At(began + at - 1);
        EXPECT_EQ(st.FaseBonus, step);
        rig.At(began + at);
        const bool odd = step % 2;
        ASSERT_FALSE(rig.log.empty());
        EXPECT_EQ(rig.log.front(), odd ? "play Shoot" : "play Enemy");  // sound first
        EXPECT_EQ(rig.BlockerLane(), lanes[step - 1]);
        EXPECT_EQ(rig.SideScene(), odd ? "Occhio1 Occhio3" : "Occhio1 Occhio2");
        EXPECT_FALSE(st.ComandiAttivi);
    }
    rig.At(began + 5249);
    EXPECT_EQ(rig.Fish(1), 0);
    // The last step in its order: the side scene, every missing fish, then the new enemy.
    std::vector<std::string> last = {"+Im_Occhio2", "-Im_Occhio3"};
    for (int lane = 1; lane <= 3; ++lane)
        for (int pos = 1; pos <= 3; ++pos)
            if (!rig.h.panel.Lit(st.Dente[lane][pos]))
                last.push_back("+" + std::string(Info(st.Dente[lane][pos]).name));
    last.insert(last.end(), {"+Im_Nemico1A", "+Im_Nemico1B", "play Enemy"});
    rig.At(began + 5250);
    EXPECT_EQ(rig.log, last);
    EXPECT_EQ(rig.SideScene(), "Occhio1 Occhio2");
    for (int lane = 1; lane <= 3; ++lane) {
        EXPECT_EQ(st.Denti[lane], 3);
        EXPECT_EQ(rig.Fish(lane), 3);
    }
    EXPECT_EQ(rig.Plays("Enemy"), 1);
    EXPECT_EQ(rig.EnemyLane(), 1);  // away from the blocker, which the show left in lane 3
    EXPECT_TRUE(st.ComandiAttivi && st.SparoPronto);
    EXPECT_FALSE(rig.h.TimerBonus.Enabled());
    EXPECT_EQ(st.FaseBonus, 11);
    EXPECT_EQ(st.Punteggio, 1000);  // no points for the show
    EXPECT_TRUE(rig.h.TimerLingua.Enabled());
    rig.At(began + 5250 + 2999);
    EXPECT_EQ(rig.BlockerLane(), 3);
    rig.At(began + 5250 + 3000);
    EXPECT_NE(rig.BlockerLane(), 3);
}

}  // namespace
}  // namespace bw
