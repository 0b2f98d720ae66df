// The enemy's cycle: appearance, attack with its fish, feint, and the lanes it takes.
#include <gtest/gtest.h>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::kAttack;
using test::kFeint;
using test::PlayRig;

constexpr Millis kAppear = 3400;
constexpr Millis kEnemy = 320;  // Game A until the first hit

// Each pose tick: the pose first, the Enemy sample after it, once.
void expectPoseTick(const PlayRig& rig, int lane, int pose) {
    EXPECT_EQ(rig.EnemyLane(), lane);
    EXPECT_EQ(rig.EnemyPose(), pose);
    EXPECT_EQ(rig.Plays("Enemy"), 1);
    ASSERT_FALSE(rig.log.empty());
    EXPECT_EQ(rig.log.back(), "play Enemy");
}

TEST(EnemyCycle, AnAttackTakesOneFishAtItsNinthTickAndGoesOnToAFeint) {
    PlayRig rig;
    rig.Begin();
    rig.random.enemyLanes = {2, 2, 3};  // the attack's feint stays in lane 2
    rig.random.choices = {kAttack, kFeint};
    rig.StartGame(1);
    rig.At(kAppear);
    EXPECT_TRUE(rig.h.TimerNemicoAttacca.Enabled());

    for (int tick = 1; tick <= 9; ++tick) {
        SCOPED_TRACE(tick);
        const int pose = tick % 2 ? 2 : 1;
        rig.At(kAppear + tick * kEnemy - 1);
        EXPECT_EQ(rig.EnemyPose(), 3 - pose);
        EXPECT_EQ(rig.h.st.FaseNemico, tick);
        rig.At(kAppear + tick * kEnemy);
        expectPoseTick(rig, 2, pose);
        EXPECT_EQ(rig.h.st.Denti[2], tick < 9 ? 3 : 2);
        EXPECT_EQ(rig.Fish(2), tick < 9 ? 3 : 2);
    }
    // The fish goes before the sample plays.
    const std::vector<std::string> ninth = {"-Im_Nemico2B", "+Im_Nemico2C", "-Im_Dente2A",
                                            "play Enemy"};
    EXPECT_EQ(rig.log, ninth);
    for (int lane : {1, 3}) EXPECT_EQ(rig.Fish(lane), 3);

    rig.At(kAppear + 10 * kEnemy);  // the tenth tick: a feint, never a second attack
    expectPoseTick(rig, 2, 1);
    EXPECT_EQ(rig.h.st.FaseNemico, 1);
    EXPECT_TRUE(rig.h.TimerNemicoFinge.Enabled());
    EXPECT_FALSE(rig.h.TimerNemicoAttacca.Enabled());
    EXPECT_EQ(rig.Fish(2), 2);

    const Millis feint = kAppear + 10 * kEnemy;
    for (int tick = 1; tick <= 5; ++tick) {
        SCOPED_TRACE(tick);
        rig.At(feint + tick * kEnemy);
        expectPoseTick(rig, 2, tick % 2 ? 2 : 1);
    }
    rig.At(feint + 6 * kEnemy - 1);
    EXPECT_EQ(rig.EnemyLane(), 2);
    rig.At(feint + 6 * kEnemy);  // the sixth: a new enemy
    expectPoseTick(rig, 3, 1);
    EXPECT_TRUE(rig.h.TimerNemicoFinge.Enabled());
    EXPECT_EQ(rig.h.TimerNemicoFinge.Due(), rig.origin + feint + 7 * kEnemy);
    EXPECT_EQ(rig.h.st.FaseNemico, 1);
    EXPECT_TRUE(rig.random.enemyLanes.empty() && rig.random.choices.empty());
}

TEST(EnemyCycle, AHitBeforeTheNinthTickSavesTheFish) {
    PlayRig rig;
    rig.Begin();
    rig.random.enemyLanes = {1};
    rig.random.choices = {kAttack};
    rig.StartGame(1);
    rig.At(kAppear);
    rig.HitEnemy();  // at 3800, in the attack's second tick
    rig.FinishHit();
    rig.At(kAppear + 10 * kEnemy);  // past the stopped attack's ninth and tenth ticks
    EXPECT_EQ(rig.h.st.Denti[1], 3);
    EXPECT_EQ(rig.Fish(1), 3);
    EXPECT_EQ(rig.h.st.NumMiss, 0);
    EXPECT_FALSE(rig.h.TimerMiss.Enabled());
}

TEST(EnemyCycle, ALaneAHitLeftWithoutFishStaysAtZeroAndItsNextAttackIsAMiss) {
    PlayRig rig;
    rig.Begin();
    rig.StartGame(1);
    rig.At(kAppear);
    rig.EmptyLaneWithAHit(1);
    EXPECT_EQ(rig.h.st.Denti[1], 0);
    EXPECT_EQ(rig.Fish(1), 0);
    EXPECT_FALSE(rig.h.TimerMiss.Enabled());  // the hit came before the tenth tick
    rig.random.nextEnemyLane = [] { return 1; };
    rig.random.choice = kAttack;
    rig.FinishHit();
    const Millis appeared = rig.T();
    const Millis enemy = rig.h.TimerNemicoAttacca.Interval();
    EXPECT_EQ(enemy, 340);  // the score is 10
    rig.At(appeared + 9 * enemy);
    EXPECT_EQ(rig.h.st.Denti[1], 0);  // not below 0
    EXPECT_EQ(rig.Fish(1), 0);
    rig.At(appeared + 10 * enemy - 1);
    EXPECT_FALSE(rig.h.TimerMiss.Enabled());
    rig.At(appeared + 10 * enemy);
    EXPECT_TRUE(rig.h.TimerMiss.Enabled());
    EXPECT_FALSE(rig.h.st.ComandiAttivi);
    EXPECT_EQ(rig.Plays("Enemy"), 0);
}

}  // namespace
}  // namespace bw
