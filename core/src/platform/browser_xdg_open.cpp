/*
 * Starts xdg-open on the URL and returns as soon as the child exists. A detached thread then waits
 * for that child so it never lingers as a zombie. The thread logs a warning only when the child
 * ended by a signal or with a nonzero status.
 */
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "log/log.h"
#include "platform/browser.h"
#include "platform/spawn.h"

namespace ombrivale::platform {

namespace {

constexpr std::string_view log_target = "ombrivale_core::platform";

std::string exit_text(int status) {
    if (WIFEXITED(status)) return "xdg-open terminou com o status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "xdg-open terminou pelo sinal " + std::to_string(WTERMSIG(status));
    return "xdg-open terminou de forma inesperada";
}

void reap(pid_t pid) {
    const auto ended = wait_status(pid);
    // No status to read leaves nothing to judge, so nothing is logged.
    if (!ended) return;
    const int status = *ended;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        log::warn(log_target, "navegador não abriu: " + exit_text(status));
}

class XdgOpenBrowser final : public Browser {
public:
    Result<void> open(const std::string& url) override {
        const pid_t pid = OMB_TRY(ChildStart().spawn({"xdg-open", url}));
        // The thread is detached rather than joined, so open never blocks on an opener that lives
        // as long as the browser; it carries only the pid, by value.
        std::thread(reap, pid).detach();
        return {};
    }
};

}  // namespace

std::unique_ptr<Browser> xdg_open_browser() { return std::make_unique<XdgOpenBrowser>(); }

}  // namespace ombrivale::platform
