// An hour of play on virtual time: every tick of the eleven timers, a key event every
// 150 ms from a player who aims at the enemy, and a new game whenever one ends. What it
// costs is the core's whole CPU share of an hour at the handheld.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/handheld.h"
#include "shell/file_settings_store.h"
#include "shell/sdl_sound_library.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace {

using namespace bw;

constexpr Millis kHour = 3600 * 1000;
constexpr Millis kKeyEvery = 150;

struct Session {
    test::TempDir dir;
    VirtualScheduler sched;
    SplitMixRandom random;
    test::SetWallClock clock{&sched};
    SdlSoundLibrary sound;  // sound off, as "(no sound)" leaves it: nothing reaches SDL
    FileSettingsStore store{dir.path() / "Quillmoss" / "Brindlewick.reg"};
    Handheld h{{sched, random, clock, sound, store}};
    std::uint16_t held = 0;
    int games = 0;
    int hits = 0;

    Session() {
        h.FormCreate();
        h.Puls_TimeMouseDown(MouseButton::Left);  // the clock on
        h.Puls_TimeMouseUp(MouseButton::Left);
    }

    // Towards the enemy's lane, then a throw; every other event a release.
    void keyEvent() {
        if (held) {
            h.FormKeyUp(held);
            held = 0;
            return;
        }
        const StatoMacchina& st = h.st;
        held = st.PosOmino < st.PosNemico   ? kKeyRight
               : st.PosOmino > st.PosNemico ? kKeyLeft
                                            : kKeyCtrl;
        h.FormKeyDown(held);
    }

    void playAnHour() {
        for (Millis t = kKeyEvery; t <= kHour; t += kKeyEvery) {
            const int score = h.st.Punteggio;
            sched.AdvanceTo(t);
            hits += h.st.Punteggio > score;
            if (!h.st.GiocoAttivo) {
                ++games;
                h.Puls_GameAMouseDown(MouseButton::Left);
                h.Puls_GameAMouseUp(MouseButton::Left);
            }
            keyEvent();
        }
    }
};

void BM_GameHour(benchmark::State& state) {
    int games = 0;
    int hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        state.ResumeTiming();
        session->playAnHour();
        games += session->games;
        hits += session->hits;
    }
    // Per hour played: proof that the hour was a game, not an idle clock.
    state.counters["games"] = benchmark::Counter(games, benchmark::Counter::kAvgIterations);
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameHour)->Unit(benchmark::kMillisecond);

}  // namespace
