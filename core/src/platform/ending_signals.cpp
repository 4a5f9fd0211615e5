#include "platform/ending_signals.h"

#include <signal.h>

#include <utility>

namespace ombrivale::platform {

// A second signal ends the program at once: its sender insists, and would rather lose the login
// than wait for a provider that may not answer. A hang-up never insists: the terminal or the desktop
// session is gone, nobody waits for the program any more, and a session that ends sends it right
// after SIGTERM. Nor is its sender told anything, having no terminal left to read it.
EndingSignals::Verdict EndingSignals::arrived(int signal) {
    if (under_way_ == 0) return Verdict::end_now;
    if (!held_) {
        held_ = signal;
        return signal == SIGHUP ? Verdict::hold : Verdict::hold_and_tell;
    }
    return signal == SIGHUP ? Verdict::hold : Verdict::cut_short;
}

void EndingSignals::work_begins() { ++under_way_; }

std::optional<int> EndingSignals::work_ends() {
    if (under_way_ > 0) --under_way_;
    if (under_way_ > 0) return std::nullopt;
    return std::exchange(held_, std::nullopt);
}

}  // namespace ombrivale::platform
