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

TEST(Scheduler, RealTimeDoesNotBurstAfterALongStall) {
    Scheduler real(Scheduler::Lateness::SkipMissed);
    std::vector<Millis> at;
    Timer t(real, 100, [&] { at.push_back(real.Now()); });
    t.SetEnabled(true);
    real.RunUntil(1050);  // dispatched 950 ms late
    EXPECT_EQ(at, std::vector<Millis>{100});
    EXPECT_EQ(real.NextDue(), std::optional<Millis>{1100});  // keeps its phase, no drift
    real.RunUntil(1130);  // a little late: the tick takes its due time as "now"
    EXPECT_EQ(at.back(), 1100);
    EXPECT_EQ(real.NextDue(), std::optional<Millis>{1200});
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
