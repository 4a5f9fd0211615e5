#include "prompt/raw_mode.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <system_error>

namespace ombrivale::prompt {

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM};

// Read by the signal handler, so plain globals written before the handler is installed.
struct Restore {
    std::atomic<bool> active{false};
    int fd = -1;
    termios saved{};
    std::array<struct sigaction, kSignals.size()> previous{};
    std::array<bool, kSignals.size()> installed{};
};
Restore restore;

std::string os_message(int code) { return std::error_code(code, std::generic_category()).message(); }

const struct sigaction* previous_action(int signal) {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal) return &restore.previous[i];
    return nullptr;
}

extern "C" void restore_and_reraise(int signal) {
    int saved_errno = errno;
    if (restore.active.load()) ::tcsetattr(restore.fd, TCSANOW, &restore.saved);
    if (const struct sigaction* previous = previous_action(signal)) ::sigaction(signal, previous, nullptr);
    // Blocked while this handler runs, so the signal is delivered on return, with the old handling.
    ::raise(signal);
    errno = saved_errno;
}

void install_handlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &restore.previous[i]);
        // A signal the program ignores (started under nohup, say) must stay ignored.
        restore.installed[i] = restore.previous[i].sa_handler != SIG_IGN;
        if (!restore.installed[i]) continue;
        struct sigaction action {};
        action.sa_handler = restore_and_reraise;
        sigfillset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, nullptr);
    }
}

void remove_handlers() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (restore.installed[i]) ::sigaction(kSignals[i], &restore.previous[i], nullptr);
}

}  // namespace

Result<RawMode> RawMode::enter(int fd) {
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) return fail("tcgetattr: " + os_message(errno));
    termios raw = saved;
    ::cfmakeraw(&raw);
    // Output processing stays as it was: other writers to the terminal keep their line ends.
    raw.c_oflag = saved.c_oflag;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    restore.fd = fd;
    restore.saved = saved;
    restore.active.store(true);
    install_handlers();
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        int code = errno;
        restore.active.store(false);
        remove_handlers();
        return fail("tcsetattr (raw): " + os_message(code));
    }
    return RawMode(fd, saved);
}

RawMode::RawMode(RawMode&& other) noexcept : fd_(other.fd_), saved_(other.saved_) { other.fd_ = -1; }

RawMode::~RawMode() {
    if (fd_ < 0) return;
    ::tcsetattr(fd_, TCSANOW, &saved_);  // nothing better to do when this fails
    restore.active.store(false);
    remove_handlers();
}

}  // namespace ombrivale::prompt
