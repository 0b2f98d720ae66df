// What the core costs per call: a show operation and a tick through the scheduler.
#include <benchmark/benchmark.h>

#include "support/core_rig.h"

namespace {

void BM_MostraNemico(benchmark::State& state) {
    bw::test::CoreRig rig;
    rig.h.FormCreate();
    int lane = 0;
    for (auto _ : state) {
        rig.h.st.PosNemico = lane % 3 + 1;
        rig.h.MostraNemico(lane % 2 + 1);
        ++lane;
    }
}
BENCHMARK(BM_MostraNemico);

void BM_PulisciSchermo(benchmark::State& state) {
    bw::test::CoreRig rig;
    rig.h.FormCreate();
    for (auto _ : state) {
        rig.h.PulisciSchermo();
        rig.h.MostraTuttoSparo(true);
    }
}
BENCHMARK(BM_PulisciSchermo);

// One tick of a timer among the eleven, dispatched by the scheduler.
void BM_TimerTick(benchmark::State& state) {
    bw::test::CoreRig rig;
    int ticks = 0;
    bw::Timer t(rig.sched, 1, [&] { ++ticks; });
    t.SetEnabled(true);
    for (auto _ : state) rig.sched.AdvanceBy(1);
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_TimerTick);

}  // namespace
