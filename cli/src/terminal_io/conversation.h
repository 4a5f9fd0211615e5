#pragma once

#include <chrono>
#include <span>
#include <string>

#include "error/error.h"

// What the interactive terminal and remote execution share around the channel.
namespace ombrivale::cli::terminal_io {

// The terminal type the remote side is told: ours, or a common one when we have none that is text.
std::string remote_term();

// Writes all the bytes to the descriptor at once, so remote output shows as it arrives; a failure
// is the system's text. Remote output bypasses the standard streams: their buffers would split
// every frame into two writes. Whatever was printed through a stream is flushed before the first.
Result<void> write_all(int fd, std::span<const unsigned char> bytes);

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

}  // namespace ombrivale::cli::terminal_io
