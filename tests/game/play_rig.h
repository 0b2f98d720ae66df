#pragma once
// The handheld on virtual time with its real store and sound, for tests that play it:
// random draws scripted by what they decide, a log of every panel change and sound in
// order, readers of what the LCD shows, and the moves of a player.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/handheld.h"
#include "shell/file_settings_store.h"
#include "shell/sdl_sound_library.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace bw::test {

// Random(5) draws of a new enemy: 0 and 1 attack, 2 to 4 feint.
inline constexpr int kAttack = 0;
inline constexpr int kFeint = 2;

// Scripted draws, told apart by what the game draws them for. An enemy's lane is the
// Random(3) right after a reseed; a blocker's lane is a Random(3) with no reseed before
// it; the blocker's wait is Random(15) and must follow a reseed; the attack-or-feint
// draw is Random(5) and must follow an enemy's lane. A draw that breaks these rules
// throws, failing the test. Each queue is used first; when it is empty the policy below
// it answers.
class PlayRandom final : public RandomSource {
  public:
    std::deque<int> enemyLanes;    // 1..3
    std::deque<int> choices;       // 0..4
    std::deque<int> blockerLanes;  // 1..3, redraws included
    std::deque<int> blockerWaits;  // 200..3000 ms, multiples of 200
    std::function<int()> nextEnemyLane = [] { return 1; };
    std::function<int()> nextBlockerLane;  // cycles 1, 2, 3 unless replaced
    int choice = kFeint;
    int wait = 3000;

    std::vector<std::uint32_t> reseeds;

    void Reseed(std::uint32_t seed) override;
    int Random(int n) override;

  private:
    bool afterReseed_ = false;
    bool afterEnemyLane_ = false;
    int blockerCycle_ = 0;
};

// The real sound layer, with every load and play written to the log. `reached` counts
// the plays that the mix took (a channel was given).
class RecordingSound final : public SoundLibrary {
  public:
    RecordingSound(SoundLibrary& real, std::vector<std::string>& log) : real_(real), log_(log) {}
    bool FSOUND_Init(int mixrate, int channels, unsigned flags) override {
        return real_.FSOUND_Init(mixrate, channels, flags);
    }
    bool FSOUND_SetOutput(int output) override { return real_.FSOUND_SetOutput(output); }
    Sample FSOUND_Sample_Load(int index, const char* name, unsigned mode, int len) override;
    int FSOUND_PlaySound(int channel, Sample sample) override;
    void FSOUND_Sample_Free(Sample sample) override { real_.FSOUND_Sample_Free(sample); }
    void FSOUND_Close() override { real_.FSOUND_Close(); }

    int reached = 0;

  private:
    SoundLibrary& real_;
    std::vector<std::string>& log_;
    std::vector<std::pair<Sample, std::string>> names_;
};

// Writes panel changes to the log: "+Im_Omino1" lit, "-Im_Omino1" dark,
// "Im_NumPos4=7" or "Im_NumPos4=_" for a cell, "hide Puls_Left" / "show Puls_Left".
class PanelLog final : public PanelObserver {
  public:
    PanelLog(const PanelModel& panel, std::vector<std::string>& log) : panel_(panel), log_(log) {}
    void SegmentChanged(Seg s) override;
    void ButtonChanged(Button b) override;

  private:
    const PanelModel& panel_;
    std::vector<std::string>& log_;
};

inline constexpr int kOutputWindowsMM = 1;

// Names the instances of a table of cases after their `name` field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

struct PlayRig {
    // `source` replaces the scripted draws (soak tests draw from a real generator).
    explicit PlayRig(RandomSource* source = nullptr);
    ~PlayRig();
    PlayRig(const PlayRig&) = delete;
    PlayRig& operator=(const PlayRig&) = delete;

    // Before Begin: a value already in the store, as a previous run left it.
    void SeedStore(const std::string& name, int value);
    // A value as a new run of the program would read it from the file.
    int StoredValue(const std::string& name, int absent = -1) const;
    std::string StoreText() const;

    // The main window's creation, then PLAY's sound set-up (samples from ./SOUND).
    void Begin(bool sound = true);

    // Input.
    void Down(Button b, MouseButton m = MouseButton::Left);
    void Up(Button b, MouseButton m = MouseButton::Left);
    void Press(Button b) {
        Down(b);
        Up(b);
    }
    void KeyDown(std::uint16_t key) {
        h.FormKeyDown(key);
        CheckInvariants("a key press");
    }
    void KeyUp(std::uint16_t key) {
        h.FormKeyUp(key);
        CheckInvariants("a key release");
    }
    void Key(std::uint16_t key) {
        KeyDown(key);
        KeyUp(key);
    }

    // Time, counted from the origin (the last StartGame, or 0). Each advance clears the
    // log first, so the log holds what happened in it.
    void At(Millis t);
    void After(Millis ms) { At(T() + ms); }
    Millis T() const { return sched.Now() - origin; }
    // Tick by tick until `done` holds, the log holding the last tick's events; throws
    // when `limit` ms pass first.
    void RunUntil(const std::function<bool()>& done, Millis limit);

    // Play. StartGame turns the clock on first when it is off and sets the origin at
    // the press. HitEnemy throws at the standing enemy (call it when the enemy has just
    // appeared) and returns when the hit has begun; FinishHit and FinishBonus run those
    // sequences to their ends; ScoreTo hits until the score is `score`.
    void StartGame(int type);
    void MovePlayerTo(int lane);
    void Throw() { Key(kKeyCtrl); }
    void HitEnemy();
    void FinishHit();
    void FinishBonus();
    void ScoreTo(int score);
    // The blocker keeps out of `lane` from its next move on.
    void KeepBlockerOutOf(int lane);
    // Enemies attack `lane` until it holds one fish; the attack that takes that fish is
    // hit between its ninth and tenth ticks. Returns when the hit has begun.
    void EmptyLaneWithAHit(int lane);
    // Every enemy attacks lane 1 until the game is over, that is until its first
    // game-over step has run.
    void PlayToGameOver();

    // What the LCD shows.
    std::string Readout() const;  // cells 1..5, a digit or '_' each
    std::string Labels() const;   // lit labels, icons, colon and AM/PM, by name
    std::string SideScene() const;
    int EnemyLane() const;     // 0 none lit, -1 more than one
    int EnemyPose() const;     // 1 arm B, 2 arm C, 0 neither or both
    int Fish(int lane) const;  // lit fish, -1 when not C first, then B, then A
    int BlockerLane() const;
    int PlayerLane() const;
    std::string Ball() const;  // lit ball stages, e.g. "2B"
    int MissMarks() const;
    int Plays(const std::string& sample) const;  // in the log
    // Everything but the button pictures: panel, machine state and timers.
    std::string Describe() const;
    // Fails the test when the machine state breaks an invariant; every tick and input
    // of the rig checks them.
    void CheckInvariants(const char* after) const;

    TempDir dir;
    VirtualScheduler sched;
    PlayRandom random;
    SetWallClock clock{&sched};
    std::vector<std::string> log;
    SdlSoundLibrary sdl;
    RecordingSound sound{sdl, log};
    FileSettingsStore store;
    Handheld h;
    PanelLog panelLog{h.panel, log};
    Millis origin = 0;
};

}  // namespace bw::test
