#include "support/fakes.h"

namespace bw::test {

LocalDateTime SetWallClock::Now() const {
    LocalDateTime t = base_;
    if (!follow_) return t;
    // Move the time of day on by the virtual time elapsed (the date stays: tests that
    // cross midnight set it themselves).
    const Millis ms = static_cast<Millis>(base_.MillisOfDay()) + (follow_->Now() - baseAt_);
    const Millis day = 24LL * 3600 * 1000;
    const Millis of = ((ms % day) + day) % day;
    t.hour = static_cast<int>(of / 3600000);
    t.minute = static_cast<int>(of / 60000 % 60);
    t.second = static_cast<int>(of / 1000 % 60);
    t.millisecond = static_cast<int>(of % 1000);
    return t;
}

}  // namespace bw::test
