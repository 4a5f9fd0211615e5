#pragma once

#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace ombrivale::testing {

// A clock that stands still until it is asked to wait, and then jumps ahead instead of waiting.
class FixedClock final : public platform::Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit FixedClock(TimePoint now) : ticks_(now.time_since_epoch().count()) {}
    // 14 November 2023 22:13:20 UTC: a date the tests can compute with.
    FixedClock() : FixedClock(TimePoint(std::chrono::seconds(1'700'000'000))) {}

    TimePoint now() const override { return TimePoint(TimePoint::duration(ticks_.load())); }
    void sleep_for(std::chrono::milliseconds duration) const override {
        ticks_ += std::chrono::duration_cast<TimePoint::duration>(duration).count();
    }

private:
    mutable std::atomic<TimePoint::rep> ticks_;
};

}  // namespace ombrivale::testing
