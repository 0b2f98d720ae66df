// The start of a game: the set-up at the press, controls at 3000 ms, the first enemy at
// 3400 ms.
#include <gtest/gtest.h>

#include "game/play_rig.h"

namespace bw {
namespace {

using test::PlayRig;

struct StartCase {
    const char* name;
    int type;
    bool sound;
    int enemyChoice;
    const char* labels;
    const char* highScore;  // on the readout until 3000 ms
    int shot, enemy;        // intervals, ms
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StartTimeline : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartTimeline, SetUpAtThePressControlsAt3000AndTheEnemyAt3400) {
    const StartCase& c = GetParam();
    PlayRig rig;
    rig.SeedStore("HiScoreA", 120);
    rig.SeedStore("HiScoreB", 4560);
    rig.Begin(c.sound);
    rig.random.blockerWaits = {1400};
    rig.random.enemyLanes = {3};
    rig.random.choices = {c.enemyChoice};

    rig.StartGame(c.type);
    const StatoMacchina& st = rig.h.st;
    EXPECT_EQ(rig.Labels(), c.labels);
    EXPECT_EQ(rig.Readout(), c.highScore);
    EXPECT_EQ(rig.SideScene(), "Occhio1 Occhio2");
    for (int lane = 1; lane <= 3; ++lane) EXPECT_EQ(rig.Fish(lane), 3);
    EXPECT_EQ(rig.EnemyLane(), 0);
    EXPECT_EQ(rig.MissMarks(), 0);
    EXPECT_EQ(rig.BlockerLane(), 2);
    EXPECT_EQ(rig.PlayerLane(), 2);
    EXPECT_EQ(rig.Ball(), "");
    EXPECT_TRUE(st.GiocoAttivo);
    EXPECT_FALSE(st.ComandiAttivi || st.SparoPronto);
    EXPECT_FALSE(rig.h.TimerOrologio.Enabled());
    EXPECT_EQ(rig.h.TimerSparo.Interval(), c.shot);
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), c.enemy);
    EXPECT_EQ(rig.h.TimerNemicoFinge.Interval(), c.enemy);
    EXPECT_EQ(rig.Plays("Start"), c.sound ? 1 : 0);
    EXPECT_EQ(rig.sound.reached, c.sound ? 1 : 0);  // the jingle reached the library's mix
    // The jingle after the panel is set, then the button's release.
    ASSERT_GE(rig.log.size(), 2u);
    EXPECT_EQ(rig.log[rig.log.size() - 2], c.sound ? "play Start" : "+Im_Omino2");
    EXPECT_EQ(rig.log.back(), c.type == 1 ? "show Puls_GameA" : "show Puls_GameB");

    // Keys do nothing but the pictures before the controls are on.
    rig.At(1000);
    rig.KeyDown(kKeyLeft);
    EXPECT_FALSE(rig.h.panel.Shown(Button::Puls_Left));
    EXPECT_FALSE(st.TastoPremuto);
    rig.KeyUp(kKeyLeft);
    EXPECT_EQ(st.PosOmino, 2);

    rig.At(2999);
    EXPECT_EQ(rig.Readout(), c.highScore);
    EXPECT_FALSE(st.ComandiAttivi);
    rig.At(3000);
    EXPECT_EQ(rig.Readout(), "___0_");
    EXPECT_TRUE(st.ComandiAttivi && st.SparoPronto);
    ASSERT_TRUE(rig.h.TimerLingua.Enabled());
    EXPECT_EQ(rig.h.TimerLingua.Interval(), 1400);
    ASSERT_EQ(rig.random.reseeds.size(), 1u);
    EXPECT_EQ(rig.random.reseeds[0], rig.clock.Now().MillisOfDay());

    rig.At(3399);
    EXPECT_EQ(rig.EnemyLane(), 0);
    rig.At(3400);
    EXPECT_EQ(rig.EnemyLane(), 3);
    EXPECT_EQ(rig.EnemyPose(), 1);
    EXPECT_EQ(rig.log.back(), c.sound ? "play Enemy" : "+Im_Nemico3B");
    EXPECT_FALSE(rig.h.TimerAvvioGioco.Enabled());
    const bool attack = c.enemyChoice == test::kAttack;
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Enabled(), attack);
    EXPECT_EQ(rig.h.TimerNemicoFinge.Enabled(), !attack);
    EXPECT_EQ((attack ? rig.h.TimerNemicoAttacca : rig.h.TimerNemicoFinge).Due(),
              rig.origin + 3400 + c.enemy);
    EXPECT_EQ(st.FaseNemico, 1);
    // The blocker's first move, 1400 ms after the controls came on.
    rig.At(4399);
    EXPECT_EQ(rig.BlockerLane(), 2);
    rig.At(4400);
    EXPECT_NE(rig.BlockerLane(), 2);
}

INSTANTIATE_TEST_SUITE_P(Start, StartTimeline,
                         ::testing::Values(StartCase{"GameA", 1, true, test::kAttack, "GameA Nota",
                                                     "_120_", 100, 320},
                                           // Sound off: silent, the note sign lit all the same.
                                           StartCase{"GameBWithoutSound", 2, false, test::kFeint,
                                                     "GameB Nota", "4560_", 80, 260}),
                         test::CaseName{});

// Random(5) decides: 0 and 1 attack, 2, 3 and 4 feint.
TEST(FirstEnemy, TwoDrawsInFiveAttack) {
    for (int draw = 0; draw < 5; ++draw) {
        PlayRig rig;
        rig.Begin(false);
        rig.random.choices = {draw};
        rig.StartGame(1);
        rig.At(3400);
        EXPECT_EQ(rig.h.TimerNemicoAttacca.Enabled(), draw < 2) << draw;
        EXPECT_EQ(rig.h.TimerNemicoFinge.Enabled(), draw >= 2) << draw;
    }
}

TEST(StartAfterAGame, GameBAfterGameAUsesItsOwnRowAndHighScore) {
    PlayRig rig;
    rig.SeedStore("HiScoreB", 70);
    rig.Begin(false);
    rig.StartGame(1);
    rig.At(3400);
    rig.HitEnemy();
    rig.FinishHit();
    rig.PlayToGameOver();
    rig.Press(Button::Puls_GameB);  // in the closing pause: a new game at once
    EXPECT_EQ(rig.Labels(), "GameB Nota");
    EXPECT_EQ(rig.Readout(), "__70_");
    EXPECT_EQ(rig.h.TimerSparo.Interval(), 80);
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), 260);
    EXPECT_EQ(rig.h.TimerNemicoFinge.Interval(), 260);
    EXPECT_EQ(rig.MissMarks(), 0);
    EXPECT_EQ(rig.SideScene(), "Occhio1 Occhio2");
    EXPECT_EQ(rig.h.st.Punteggio, 10);  // the last game's until the first step
    EXPECT_FALSE(rig.h.TimerOver.Enabled());
}

}  // namespace
}  // namespace bw
