#pragma once
// When a front end's sound output is asked for again and when it is let go, the same on
// every platform that opens one.
#include <chrono>
#include <optional>

namespace bw::sound {

// An output that would not open is tried again at a later sound, but not more often than
// this: each try walks the system's drivers, and a game plays several sounds a second.
inline constexpr auto kRetryInterval = std::chrono::seconds(1);

// Whether a sound may try the output again: not within kRetryInterval of a failed try.
template <class TimePoint>
bool MayTryAgain(const std::optional<TimePoint>& failedAt, TimePoint now) {
    return !failedAt || now - *failedAt >= kRetryInterval;
}

// After this much silence the output is released, so that the sound card may sleep and
// nothing wakes for it; the next sound opens it again.
inline constexpr int kIdleSeconds = 5;

}  // namespace bw::sound
