#pragma once

#include <chrono>
#include <memory>

namespace ombrivale::platform {

// The time of day and waiting: read only through this, so a test can pin the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
    // Blocks the calling thread for `duration`.
    virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

// The system's own clock.
std::unique_ptr<Clock> system_clock();

}  // namespace ombrivale::platform
