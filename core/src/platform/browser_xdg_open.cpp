#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "error/os_error.h"
#include "log/log.h"
#include "platform/browser.h"

extern char** environ;

namespace ombrivale::platform {

namespace {

constexpr std::string_view log_target = "ombrivale_core::platform";

std::string exit_text(int status) {
    if (WIFEXITED(status)) return "xdg-open terminou com o status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "xdg-open terminou pelo sinal " + std::to_string(WTERMSIG(status));
    return "xdg-open terminou de forma inesperada";
}

void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) log::warn(log_target, "navegador não abriu: " + exit_text(status));
}

// Owns the spawn attributes for the length of one start.
class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // Our process ignores SIGPIPE and may block signals on this thread; the opener gets the
    // defaults a program expects.
    void reset_signals() {
        sigset_t defaults;
        ::sigemptyset(&defaults);
        ::sigaddset(&defaults, SIGPIPE);
        sigset_t none;
        ::sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

class XdgOpenBrowser final : public Browser {
public:
    Result<void> open(const std::string& url) override {
        SpawnAttributes attributes;
        attributes.reset_signals();
        std::string program = "xdg-open";
        std::string argument = url;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        if (const int code = ::posix_spawnp(&pid, "xdg-open", nullptr, attributes.get(), argv, environ); code != 0)
            return os_error(code);
        std::thread(reap, pid).detach();
        return {};
    }
};

}  // namespace

std::unique_ptr<Browser> xdg_open_browser() { return std::make_unique<XdgOpenBrowser>(); }

}  // namespace ombrivale::platform
