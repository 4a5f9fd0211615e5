#pragma once

#include <chrono>

namespace ombrivale::cli::conversation {

// When to send the next liveness ping: after 30 whole seconds without one.
class PingClock {
public:
    using Clock = std::chrono::steady_clock;

    bool due() const { return Clock::now() - started_ >= period; }
    void restart() { started_ = Clock::now(); }

private:
    static constexpr std::chrono::seconds period{30};
    Clock::time_point started_ = Clock::now();
};

}  // namespace ombrivale::cli::conversation
