/*
 * Sets SIGPIPE to SIG_IGN exactly once per process, whichever thread calls first.
 */
#include "platform/process.h"

#include <signal.h>

#include <mutex>

namespace ombrivale {

void ignore_sigpipe() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    });
}

}  // namespace ombrivale
