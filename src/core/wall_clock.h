#pragma once
// The local date and time, behind an interface so tests set them.
#include <cstdint>

namespace bw {

struct LocalDateTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    int millisecond = 0;

    std::uint32_t MillisOfDay() const {
        return static_cast<std::uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond);
    }
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() const = 0;
};

class SystemWallClock final : public WallClock {
public:
    LocalDateTime Now() const override;
};

}  // namespace bw
