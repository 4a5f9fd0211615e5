#pragma once

#include "error/error.h"

namespace ombrivale::cli::conversation {

// A signal turned into a flag that a conversation loop reads between its steps: the handler only
// stores to an atomic, so nothing else happens inside it. The previous handling comes back when
// the value is destroyed. One watcher per signal at a time.
class SignalFlag {
public:
    static Result<SignalFlag> watch(int signal);

    SignalFlag(SignalFlag&& other) noexcept;
    SignalFlag(const SignalFlag&) = delete;
    SignalFlag& operator=(const SignalFlag&) = delete;
    SignalFlag& operator=(SignalFlag&&) = delete;
    ~SignalFlag();

    bool raised() const;
    // Whether the signal came since the last call; clears the flag in the same atomic step.
    bool take();

private:
    explicit SignalFlag(int signal) : signal_(signal) {}

    int signal_ = 0;  // 0 once moved from
};

}  // namespace ombrivale::cli::conversation
