// Lanes left without fish: the miss sequence, three misses to game over, the record in
// the store, and the clock 30 s later.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "game/play_rig.h"
#include "support/read_only_folder.h"

namespace bw {
namespace {

using test::kAttack;
using test::PlayRig;

constexpr Millis kEnemy = 320;  // Game A, no hit
// Three attacks on one lane with a feint after each of the first two.
constexpr Millis kToMiss = 3 * 10 * kEnemy + 2 * 6 * kEnemy;
constexpr Millis kMissLength = 4541;

TEST(MissAndGameOver, ThreeMissesEndTheGameAndTheClockReturnsInTimeOne) {
    PlayRig rig;
    rig.Begin();
    rig.clock.Set({2026, 3, 5, 9, 0, 0, 0});
    for (int press = 0; press < 4; ++press) rig.Press(Button::Puls_Time);  // Date
    rig.random.nextEnemyLane = [] { return 1; };
    rig.random.choice = kAttack;
    rig.StartGame(1);
    rig.At(3400);
    rig.MovePlayerTo(3);
    const StatoMacchina& st = rig.h.st;

    // The miss sequence's steps, from the miss: side scene and sample.
    struct Step {
        Millis at;
        const char* scene;
        bool missSample;
    };
    const Step steps[] = {
        {1, "Occhio1 Occhio3", true},
        {481, "Occhio1 Occhio3 Lacrime1", true},
        {961, "Occhio1 Occhio3 Lacrime2", true},
        {1441, "Occhio1 Occhio3", true},
        {1921, "Occhio1 Occhio3 Lacrime1", true},
        {2401, "Occhio1 Occhio3 Lacrime2", true},
        {2881, "Occhio1 Occhio3", true},
        {3361, "Occhio1 Occhio3 Lacrime1", true},
        {3841, "Occhio1 Occhio3 Lacrime2", true},
        {kMissLength, "Occhio1 Occhio2", false},
    };

    Millis appeared = 3400;
    for (int miss = 1; miss <= 3; ++miss) {
        SCOPED_TRACE(miss);
        // A, then B, then C: one fish per attack, at its ninth tick.
        for (int attack = 0; attack < 3; ++attack) {
            rig.At(appeared + attack * 16 * kEnemy + 9 * kEnemy);
            EXPECT_EQ(rig.Fish(1), 2 - attack);
        }
        const Millis missAt = appeared + kToMiss;
        rig.At(missAt - 50);
        rig.Throw();  // a ball in flight when the miss comes
        rig.At(missAt - 1);
        EXPECT_EQ(rig.Ball(), "3A");
        EXPECT_TRUE(st.ComandiAttivi);
        rig.At(missAt);
        EXPECT_EQ(rig.Plays("Enemy"), 0);
        EXPECT_EQ(rig.Ball(), "");
        EXPECT_FALSE(st.ComandiAttivi || st.SparoPronto);
        EXPECT_TRUE(rig.h.TimerMiss.Enabled());
        EXPECT_FALSE(rig.h.TimerSparo.Enabled() || rig.h.TimerLingua.Enabled() ||
                     rig.h.TimerNemicoAttacca.Enabled());
        for (const Step& s : steps) {
            SCOPED_TRACE(s.at);
            rig.At(missAt + s.at - 1);
            EXPECT_EQ(rig.MissMarks(), miss - 1);
            rig.At(missAt + s.at);
            EXPECT_EQ(rig.SideScene(), s.scene);
            EXPECT_EQ(rig.Plays("Miss"), s.missSample ? 1 : 0);
        }
        // Step 10 in its order: the mark, the side scene, then the new enemy before the
        // fish come back, or the Over sample at the third miss.
        std::vector<std::string> end = {"+Im_Miss" + std::to_string(miss), "-Im_Occhio3",
                                        "-Im_Lacrime2", "+Im_Occhio2"};
        if (miss < 3)
            end.insert(end.end(), {"+Im_Nemico1B", "-Im_Nemico1C", "play Enemy", "+Im_Dente1C",
                                   "+Im_Dente1B", "+Im_Dente1A"});
        else
            end.push_back("play Over");
        EXPECT_EQ(rig.log, end);
        EXPECT_EQ(rig.MissMarks(), miss);
        EXPECT_FALSE(rig.h.TimerMiss.Enabled());
        EXPECT_EQ(st.FaseMiss, 11);
        if (miss < 3) {  // play resumes as it was, with every fish back
            EXPECT_EQ(rig.EnemyLane(), 1);
            EXPECT_EQ(rig.Plays("Enemy"), 1);
            for (int lane = 1; lane <= 3; ++lane) EXPECT_EQ(rig.Fish(lane), 3);
            EXPECT_TRUE(rig.h.TimerLingua.Enabled());
            EXPECT_TRUE(st.ComandiAttivi && st.SparoPronto);
            EXPECT_EQ(st.PosOmino, 3);
            EXPECT_EQ(st.Punteggio, 0);
        }
        appeared = missAt + kMissLength;
    }
    // Game over: the Over sample instead of a new enemy; the final scene stands.
    const Millis over = appeared;
    EXPECT_EQ(rig.Plays("Over"), 1);
    EXPECT_EQ(rig.Plays("Enemy"), 0);
    EXPECT_TRUE(rig.h.TimerOver.Enabled());
    const auto finalScene = [&] {
        EXPECT_EQ(rig.Labels(), "GameA Nota");
        EXPECT_EQ(rig.Readout(), "___0_");
        EXPECT_EQ(rig.MissMarks(), 3);
        EXPECT_EQ(rig.EnemyLane(), 1);
        EXPECT_EQ(rig.EnemyPose(), 2);  // as the ninth tick left it
        EXPECT_EQ(rig.Fish(1), 0);
        EXPECT_EQ(rig.Fish(2), 3);
        EXPECT_EQ(rig.Fish(3), 3);
        EXPECT_EQ(rig.SideScene(), "Occhio1 Occhio2");
        EXPECT_EQ(rig.PlayerLane(), 3);
        EXPECT_GT(rig.BlockerLane(), 0);
        EXPECT_EQ(rig.Ball(), "");
    };
    finalScene();
    EXPECT_EQ(st.Modo, 4);  // kept through the game
    rig.At(over + 2499);
    EXPECT_TRUE(st.GiocoAttivo);
    rig.At(over + 2500);
    EXPECT_FALSE(st.GiocoAttivo);
    EXPECT_EQ(st.Modo, 5);
    EXPECT_EQ(rig.h.TimerOver.Interval(), 30000);
    EXPECT_TRUE(rig.log.empty());                // nothing redrawn
    EXPECT_EQ(rig.StoredValue("HiScoreA"), -1);  // 0 beats no record
    rig.At(over + 32499);
    finalScene();
    rig.At(over + 32500);
    EXPECT_EQ(st.Modo, 1);
    EXPECT_FALSE(rig.h.TimerOver.Enabled());
    rig.At(over + 32501);
    EXPECT_EQ(rig.Labels(), "Time1 TimePP TimeAM");
    EXPECT_EQ(rig.MissMarks(), 0);
    EXPECT_EQ(rig.Fish(1) + rig.Fish(2) + rig.Fish(3), 0);
    EXPECT_EQ(rig.EnemyLane(), 0);
    EXPECT_EQ(rig.PlayerLane(), 0);
}

// A record is written only when beaten, and only the played variant's.
struct RecordCase {
    const char* name;
    int type;
    int storedA, storedB;
    int expectedA, expectedB;
};
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, TheGameOverStoresABeatenHighScoreOnly) {
    const RecordCase& c = GetParam();
    PlayRig rig;
    rig.SeedStore("HiScoreA", c.storedA);
    rig.SeedStore("HiScoreB", c.storedB);
    const std::string before = rig.StoreText();
    rig.Begin(false);
    rig.StartGame(c.type);
    rig.At(3400);
    rig.ScoreTo(30);
    rig.random.nextEnemyLane = [] { return 1; };
    rig.random.choice = kAttack;
    rig.RunUntil([&] { return rig.h.TimerOver.Enabled(); }, 120000);
    EXPECT_EQ(rig.StoreText(), before);  // nothing before the first game-over step
    rig.PlayToGameOver();
    EXPECT_EQ(rig.h.st.HiScoreA, c.expectedA);
    EXPECT_EQ(rig.h.st.HiScoreB, c.expectedB);
    EXPECT_EQ(rig.StoredValue("HiScoreA"), c.expectedA);
    EXPECT_EQ(rig.StoredValue("HiScoreB"), c.expectedB);
    if (c.expectedA == c.storedA && c.expectedB == c.storedB) {
        EXPECT_EQ(rig.StoreText(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(GameOver, Records,
                         ::testing::Values(RecordCase{"GameABeatsItsRecord", 1, 20, 500, 30, 500},
                                           RecordCase{"GameAEqualIsNoRecord", 1, 30, 10, 30, 10},
                                           RecordCase{"GameBBeatsItsRecord", 2, 500, 10, 500, 30},
                                           RecordCase{"GameBLowerIsNoRecord", 2, 0, 40, 0, 40}),
                         test::CaseName{});

TEST(Records, AScoreThatWrappedPast9990LeavesARecordOf9990InTheStore) {
    PlayRig rig;
    rig.SeedStore("HiScoreA", 120);
    rig.SeedStore("HiScoreB", 500);
    rig.Begin(false);
    rig.StartGame(1);
    rig.At(3400);
    rig.ScoreTo(9990);
    rig.HitEnemy();
    rig.FinishHit();
    EXPECT_EQ(rig.h.st.Punteggio, 0);
    EXPECT_EQ(rig.Readout(), "___0_");
    EXPECT_EQ(rig.h.st.HiScoreA, 9990);
    EXPECT_EQ(rig.h.st.HiScoreB, 500);
    EXPECT_TRUE(rig.h.TimerBonus.Enabled());  // 0 is a multiple of 1000
    EXPECT_EQ(rig.h.TimerNemicoAttacca.Interval(), 340);
    EXPECT_EQ(rig.StoredValue("HiScoreA"), 120);
    rig.FinishBonus();
    rig.PlayToGameOver();
    EXPECT_EQ(rig.StoredValue("HiScoreA"), 9990);
    EXPECT_EQ(rig.StoredValue("HiScoreB"), 500);
}

// A write that fails is tried once more 2.5 s later; a second failure lets the game end.
// The store fails because the name of its new file is taken by a folder, or because the
// settings folder is read-only.
enum class WriteFault { TempNameTaken, ReadOnlyFolder };

struct RetryCase {
    const char* name;
    WriteFault fault;
    int failures;       // writes that fail before the folder is mended
    int stored;         // "HiScoreA" in the file afterwards (-1: none)
    Millis endsAfter;   // from the first attempt to the closing pause
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class RecordRetry : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RecordRetry, AFailedWriteIsTriedOnceMore) {
    const RetryCase& c = GetParam();
    PlayRig rig;
    rig.SeedStore("HiScoreB", 70);
    rig.Begin(false);
    rig.StartGame(1);
    rig.At(3400);
    rig.ScoreTo(10);
    rig.random.nextEnemyLane = [] { return 1; };
    rig.random.choice = kAttack;
    rig.RunUntil([&] { return rig.h.TimerOver.Enabled(); }, 120000);
    std::filesystem::path blocker = rig.store.File();
    blocker += ".tmp";
    std::optional<test::ReadOnlyFolder> readOnly;
    if (c.fault == WriteFault::TempNameTaken)
        std::filesystem::create_directory(blocker);  // where the store writes its new file
    else
        readOnly.emplace(rig.store.File().parent_path());

    const StatoMacchina& st = rig.h.st;
    const Millis first = rig.h.TimerOver.Due();
    for (int failure = 0; failure < c.failures; ++failure) {
        const Millis attempt = first + 2500 * failure;
        SCOPED_TRACE(attempt);
        try {
            rig.sched.AdvanceTo(attempt);
            ADD_FAILURE() << "the write did not fail";
        } catch (const StoreError& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'HiScoreA'");
        }
        EXPECT_EQ(st.HiScoreA, 10);  // in memory already
        EXPECT_TRUE(st.GiocoAttivo);
        EXPECT_EQ(st.Modo, 1);
        EXPECT_EQ(st.FaseOver, 1);
        EXPECT_TRUE(rig.h.TimerOver.Enabled());
        EXPECT_EQ(rig.h.TimerOver.Due(), attempt + 2500);
        EXPECT_EQ(rig.StoredValue("HiScoreA"), -1);
        rig.Press(Button::Puls_GameA);  // still in the game: ignored
        EXPECT_EQ(st.FaseOver, 1);
    }
    if (readOnly)
        readOnly->Release();
    else
        std::filesystem::remove(blocker);
    rig.sched.AdvanceTo(first + c.endsAfter);
    EXPECT_EQ(rig.StoredValue("HiScoreA"), c.stored);
    EXPECT_EQ(rig.StoredValue("HiScoreB"), 70);
    EXPECT_EQ(st.HiScoreA, 10);
    EXPECT_FALSE(st.GiocoAttivo);
    EXPECT_EQ(st.Modo, 5);
    EXPECT_EQ(rig.h.TimerOver.Due(), first + c.endsAfter + 30000);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordRetry,
                         ::testing::Values(RetryCase{"WrittenAtTheRetry",
                                                     WriteFault::TempNameTaken, 1, 10, 2500},
                                           RetryCase{"GivenUpAfterTheRetry",
                                                     WriteFault::TempNameTaken, 2, -1, 5000},
                                           RetryCase{"ReadOnlyFolderWrittenAtTheRetry",
                                                     WriteFault::ReadOnlyFolder, 1, 10, 2500},
                                           RetryCase{"ReadOnlyFolderGivenUpAfterTheRetry",
                                                     WriteFault::ReadOnlyFolder, 2, -1, 5000}),
                         test::CaseName{});

}  // namespace
}  // namespace bw
