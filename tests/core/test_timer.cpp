// The timer semantics every sequence relies on, on virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/timer.h"

namespace bw {
namespace {

struct Recorder {
    std::vector<std::pair<std::string, Millis>> ticks;
    VirtualScheduler sched;
    std::function<void(const std::string&)> onTick;
    Timer make(const std::string& name, int interval) {
        return Timer(sched, interval, [this, name] {
            ticks.emplace_back(name, sched.Now());
            if (onTick) onTick(name);
        });
    }
};

std::vector<Millis> timesOf(const Recorder& r, const std::string& name) {
    std::vector<Millis> out;
    for (const auto& [n, t] : r.ticks)
        if (n == name) out.push_back(t);
    return out;
}

// One case: a timer with interval 100 enabled at 0, a change made at `at`, ticks seen up to 450.
struct SemanticsCase {
    const char* what;
    Millis at;
    std::function<void(Timer&)> change;
    std::vector<Millis> expected;
};

void PrintTo(const SemanticsCase& c, std::ostream* os) { *os << c.what; }

class TimerSemantics : public ::testing::TestWithParam<SemanticsCase> {};

TEST_P(TimerSemantics, TicksFollowTheChange) {
    const SemanticsCase& c = GetParam();
    Recorder r;
    Timer t(r.sched, 100, [&] { r.ticks.emplace_back("t", r.sched.Now()); });
    t.SetEnabled(true);
    r.sched.AdvanceTo(c.at);
    c.change(t);
    r.sched.AdvanceTo(450);
    EXPECT_EQ(timesOf(r, "t"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerSemantics,
    ::testing::Values(
        SemanticsCase{"same interval does not restart", 150, [](Timer& t) { t.SetInterval(100); },
                      {100, 200, 300, 400}},
        SemanticsCase{"enable while enabled does not restart", 150,
                      [](Timer& t) { t.SetEnabled(true); }, {100, 200, 300, 400}},
        SemanticsCase{"new interval restarts the countdown now", 150,
                      [](Timer& t) { t.SetInterval(120); }, {100, 270, 390}},
        SemanticsCase{"disable cancels the pending tick", 150,
                      [](Timer& t) { t.SetEnabled(false); }, {100}},
        SemanticsCase{"re-enable starts a full countdown", 150,
                      [](Timer& t) { t.SetEnabled(false); t.SetEnabled(true); },
                      {100, 250, 350, 450}},
        SemanticsCase{"interval changed while disabled waits for the enable", 150,
                      [](Timer& t) {
                          t.SetEnabled(false);
                          t.SetInterval(50);
                          EXPECT_EQ(t.Interval(), 50);
                          t.SetEnabled(true);
                      },
                      {100, 200, 250, 300, 350, 400, 450}}));

TEST(Timer, DisabledAtCreationAndStoresItsInterval) {
    VirtualScheduler s;
    int ticks = 0;
    Timer t(s, 30000, [&] { ++ticks; });
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.Interval(), 30000);
    s.AdvanceBy(100000);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(s.NextDue().has_value());
}

TEST(Timer, HandlerThatChangesItsOwnIntervalSetsTheDelayToItsNextTick) {
    Recorder r;
    // A step sequence: 1 ms, then 480 ms steps, then 700 ms, then stop.
    int step = 0;
    Timer t(r.sched, 1, [&] {
        r.ticks.emplace_back("t", r.sched.Now());
        ++step;
        if (step == 1) t.SetInterval(480);
        if (step == 3) t.SetInterval(700);
        if (step == 4) t.SetEnabled(false);
    });
    t.SetEnabled(true);
    r.sched.AdvanceBy(10000);
    EXPECT_EQ(timesOf(r, "t"), (std::vector<Millis>{1, 481, 961, 1661}));
}

TEST(Timer, HandlerThatDisablesItselfTicksOnce) {
    VirtualScheduler s;
    std::vector<Millis> at;
    Timer t(s, 250, [&] {
        at.push_back(s.Now());
        t.SetEnabled(false);
    });
    t.SetEnabled(true);
    s.AdvanceBy(5000);
    EXPECT_EQ(at, std::vector<Millis>{250});
    EXPECT_FALSE(t.Enabled());
}

TEST(Timer, IntervalOneTicksEveryMillisecond) {
    VirtualScheduler s;
    std::vector<Millis> at;
    Timer t(s, 1, [&] { at.push_back(s.Now()); });
    s.AdvanceTo(10);
    t.SetEnabled(true);
    s.AdvanceTo(14);
    EXPECT_EQ(at, (std::vector<Millis>{11, 12, 13, 14}));
}

TEST(Timer, TimersDueTogetherFireInArmingOrderAndSeeEachOther) {
    Recorder r;
    Timer a = r.make("a", 100);
    Timer b = r.make("b", 100);
    Timer c = r.make("c", 50);
    b.SetEnabled(true);  // armed first
    a.SetEnabled(true);
    r.sched.AdvanceTo(50);
    c.SetEnabled(true);  // due at 100 as well, armed last
    // "b" disables "c" when they meet at 100: a handler sees the effect of earlier ones.
    r.onTick = [&](const std::string& n) {
        if (n == "b") c.SetEnabled(false);
    };
    r.sched.AdvanceTo(100);
    ASSERT_EQ(r.ticks.size(), 2u);
    EXPECT_EQ(r.ticks[0], std::make_pair(std::string("b"), Millis{100}));
    EXPECT_EQ(r.ticks[1], std::make_pair(std::string("a"), Millis{100}));
}

TEST(Timer, EarlierDueFiresFirstWhateverTheArmingOrder) {
    Recorder r;
    Timer slow = r.make("slow", 300);
    Timer fast = r.make("fast", 200);
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    r.sched.AdvanceTo(600);
    std::vector<std::string> order;
    for (const auto& [n, t] : r.ticks) order.push_back(n + "@" + std::to_string(t));
    EXPECT_EQ(order, (std::vector<std::string>{"fast@200", "slow@300", "fast@400", "slow@600",
                                               "fast@600"}));
}

TEST(Timer, EnablingDuringATickCountsFromThatTicksDueTime) {
    VirtualScheduler s;
    std::vector<Millis> second;
    Timer b(s, 400, [&] { second.push_back(s.Now()); });
    Timer a(s, 3000, [&] {
        a.SetEnabled(false);
        b.SetEnabled(true);
    });
    a.SetEnabled(true);
    s.AdvanceBy(10000);  // one big step must still give the exact timeline
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), 3400);
}

TEST(Scheduler, RealTimeRunsALongLateTickOnceAtTheRealTime) {
    Scheduler real(Scheduler::Lateness::SkipMissed);
    std::vector<Millis> at;
    Timer t(real, 100, [&] { at.push_back(real.Now()); });
    t.SetEnabled(true);
    real.RunUntil(1050);  // dispatched 950 ms late: once, not nine times
    EXPECT_EQ(at, std::vector<Millis>{1050});
    EXPECT_EQ(real.NextDue(), std::optional<Millis>{1150});
    real.RunUntil(1180);  // a little late: the tick takes its due time, no drift
    EXPECT_EQ(at.back(), 1150);
    EXPECT_EQ(real.NextDue(), std::optional<Millis>{1250});
}

// A step sequence on the real-time rule, dispatched every millisecond as the front end
// does, while the process stalls once: the clock jumps from `from` by `length`. The step
// that fell due in the stall runs when it ends; after a stall longer than that step's
// interval the remaining steps follow it at their full intervals, after a shorter one
// they keep their due times.
struct StallCase {
    const char* name;
    std::vector<int> intervals;  // before each step; the sequence sets them step by step
    Millis from;
    Millis length;
    std::vector<Millis> ran;  // when each step runs
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

std::vector<Millis> runSequence(const std::vector<int>& intervals, Millis from, Millis length) {
    Scheduler real(Scheduler::Lateness::SkipMissed);
    std::vector<Millis> ran;
    Millis clock = 0;
    std::size_t step = 0;
    Timer t(real, intervals[0], [&] {
        ran.push_back(clock);
        if (++step < intervals.size())
            t.SetInterval(intervals[step]);
        else
            t.SetEnabled(false);
    });
    t.SetEnabled(true);
    for (; t.Enabled() && clock < 60000; ++clock) {
        if (clock == from) clock += length;
        real.RunUntil(clock);
    }
    return ran;
}

class StallResume : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallResume, StepsRunOneByOneAfterTheStall) {
    const StallCase& c = GetParam();
    EXPECT_EQ(runSequence(c.intervals, c.from, c.length), c.ran);
}

// The game's sequences: the hit (its last wait twice a 280 ms enemy interval), the miss
// and the bonus. Without a stall the hit's steps run at 50, 225, 475, 725, 975 and 1535,
// the miss's at 1, 481, 961, ... 3841 and 4541, the bonus's at 750, 1250, ... 5250.
const std::vector<int> kHit{50, 175, 250, 250, 250, 560};
const std::vector<int> kMiss{1, 480, 480, 480, 480, 480, 480, 480, 480, 700};
const std::vector<int> kBonus{750, 500, 500, 500, 500, 500, 500, 500, 500, 500};

INSTANTIATE_TEST_SUITE_P(
    Cases, StallResume,
    ::testing::Values(
        // The first step, due at 50, runs 260 ms late at 310: the rest follow from there.
        StallCase{"HitDarkFlashAfter300ms", kHit, 10, 300, {310, 485, 735, 985, 1235, 1795}},
        // 20 ms late, within its 50 ms: the step keeps its due time and the rest theirs.
        StallCase{"HitStepLittleLateKeepsItsTimes", kHit, 30, 40, {70, 225, 475, 725, 975, 1535}},
        StallCase{"HitStepsAfter2s", kHit, 300, 2000, {50, 225, 2300, 2550, 2800, 3360}},
        StallCase{"HitLastWaitAfter2s", kHit, 1000, 2000, {50, 225, 475, 725, 975, 3000}},
        // The third step, due at 961, runs 239 ms late, within its 480 ms.
        StallCase{"MissStepLittleLateKeepsItsTimes",
                  kMiss,
                  900,
                  300,
                  {1, 481, 1200, 1441, 1921, 2401, 2881, 3361, 3841, 4541}},
        StallCase{"MissAfter2s",
                  kMiss,
                  500,
                  2000,
                  {1, 481, 2500, 2980, 3460, 3940, 4420, 4900, 5380, 6080}},
        StallCase{"MissFirstStepAfter2s",
                  kMiss,
                  0,
                  2000,
                  {2000, 2480, 2960, 3440, 3920, 4400, 4880, 5360, 5840, 6540}},
        StallCase{"BonusAfter2s",
                  kBonus,
                  1000,
                  2000,
                  {750, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000}},
        StallCase{"BonusAfter30s",
                  kBonus,
                  100,
                  30000,
                  {30100, 30600, 31100, 31600, 32100, 32600, 33100, 33600, 34100, 34600}}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// Exactly one interval late still counts as a little late: the tick keeps its due time,
// and the next one, due at the real time, runs in the same dispatch. A millisecond later
// it runs once, at the real time.
TEST(Scheduler, RealTimeBoundaryIsOneIntervalLateInclusive) {
    struct Case {
        Millis until;
        std::vector<Millis> ticks;
        Millis next;
    };
    for (const Case& c :
         {Case{199, {100}, 200}, Case{200, {100, 200}, 300}, Case{201, {201}, 301}}) {
        SCOPED_TRACE(c.until);
        Scheduler real(Scheduler::Lateness::SkipMissed);
        std::vector<Millis> at;
        Timer t(real, 100, [&] { at.push_back(real.Now()); });
        t.SetEnabled(true);
        real.RunUntil(c.until);
        EXPECT_EQ(at, c.ticks);
        EXPECT_EQ(real.NextDue(), std::optional<Millis>{c.next});
    }
}

// "Now" never goes back: a tick a little late that follows, in the same dispatch, one that
// ran at the real time sees the real time too, while its own next tick keeps its phase.
TEST(Scheduler, ALittleLateTickAfterAResumedOneSeesTheRealTimeAndKeepsItsPhase) {
    Scheduler real(Scheduler::Lateness::SkipMissed);
    std::vector<Millis> fast, slow;
    Timer a(real, 100, [&] { fast.push_back(real.Now()); });
    Timer b(real, 1000, [&] { slow.push_back(real.Now()); });
    a.SetEnabled(true);
    b.SetEnabled(true);
    real.RunUntil(1050);  // a is 950 ms late, b 50 ms
    EXPECT_EQ(fast, std::vector<Millis>{1050});
    EXPECT_EQ(slow, std::vector<Millis>{1050});
    EXPECT_EQ(a.Due(), 1150);
    EXPECT_EQ(b.Due(), 2000);
}

TEST(Scheduler, TickObserverSeesEveryTickBeforeItsHandlerWithItsDueTime) {
    Scheduler real(Scheduler::Lateness::SkipMissed);
    struct Seen { int interval; Millis due; int handlersRunBefore; };
    std::vector<Seen> seen;
    int handled = 0;
    Timer t(real, 100, [&] {
        ++handled;
        t.SetInterval(250);
    });
    Timer other(real, 300, [&] { ++handled; });
    real.SetTickObserver([&](const Timer& timer, Millis due) {
        seen.push_back({timer.Interval(), due, handled});
    });
    t.SetEnabled(true);
    other.SetEnabled(true);
    real.RunUntil(130);  // 30 ms late: the due time is still 100
    real.RunUntil(400);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].interval, 100);  // told before the handler set its new interval
    EXPECT_EQ(seen[0].due, 100);
    EXPECT_EQ(seen[1].interval, 300);
    EXPECT_EQ(seen[1].due, 300);
    EXPECT_EQ(seen[2].interval, 250);
    EXPECT_EQ(seen[2].due, 350);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].handlersRunBefore, int(i));
}

TEST(Scheduler, HandlerThatThrowsLeavesTheTimerArmed) {
    VirtualScheduler s;
    int calls = 0;
    Timer t(s, 2500, [&] {
        ++calls;
        if (calls == 1) throw std::runtime_error("store failed");
    });
    t.SetEnabled(true);
    EXPECT_THROW(s.AdvanceTo(2500), std::runtime_error);
    EXPECT_TRUE(t.Enabled());
    s.AdvanceTo(5000);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace bw
