/*
 * Backs Clock with the real system time and real sleeping; both calls hold no state, so one
 * instance can serve every caller.
 */
#include "platform/clock.h"

#include <thread>

namespace ombrivale::platform {

namespace {

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
    void sleep_for(std::chrono::milliseconds duration) const override { std::this_thread::sleep_for(duration); }
};

}  // namespace

std::unique_ptr<Clock> system_clock() { return std::make_unique<SystemClock>(); }

}  // namespace ombrivale::platform
