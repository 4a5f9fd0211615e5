#include "local_tty/raw_mode.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>

#include "error/os_error.h"

namespace ombrivale::cli::local_tty {
namespace {

// The signals that end a program while it may hold the terminal raw.
constexpr std::array restoring_signals{SIGINT, SIGTERM, SIGHUP};

// Read by the signal handler, so plain globals written before the handler is installed.
struct Restore {
    std::atomic<bool> active{false};
    int fd = -1;
    termios saved{};
    std::array<struct sigaction, restoring_signals.size()> previous{};
    std::array<bool, restoring_signals.size()> installed{};
};
Restore restore_state;

const struct sigaction* previous_action(int signal) {
    for (std::size_t i = 0; i < restoring_signals.size(); ++i)
        if (restoring_signals[i] == signal) return &restore_state.previous[i];
    return nullptr;
}

extern "C" void restore_and_reraise(int signal) {
    const int saved_errno = errno;
    if (restore_state.active.load()) {
        // What was typed and not yet read is dropped first: restored echo would show a half-typed
        // secret, and the shell would read it as its next command.
        ::tcflush(restore_state.fd, TCIFLUSH);
        ::tcsetattr(restore_state.fd, TCSANOW, &restore_state.saved);
    }
    if (const struct sigaction* previous = previous_action(signal)) ::sigaction(signal, previous, nullptr);
    // Blocked while this handler runs, so the signal is delivered on return, with the old handling.
    ::raise(signal);
    errno = saved_errno;
}

void install_handlers() {
    for (std::size_t i = 0; i < restoring_signals.size(); ++i) {
        ::sigaction(restoring_signals[i], nullptr, &restore_state.previous[i]);
        // A signal the program ignores (started under nohup, say) must stay ignored.
        restore_state.installed[i] = restore_state.previous[i].sa_handler != SIG_IGN;
        if (!restore_state.installed[i]) continue;
        struct sigaction action {};
        action.sa_handler = restore_and_reraise;
        sigfillset(&action.sa_mask);
        ::sigaction(restoring_signals[i], &action, nullptr);
    }
}

void remove_handlers() {
    for (std::size_t i = 0; i < restoring_signals.size(); ++i)
        if (restore_state.installed[i]) ::sigaction(restoring_signals[i], &restore_state.previous[i], nullptr);
}

}  // namespace

Result<RawMode> RawMode::enter(int fd, RawOutput output) {
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) return os_error(errno, "tcgetattr");
    termios raw = saved;
    ::cfmakeraw(&raw);
    if (output == RawOutput::Kept) raw.c_oflag = saved.c_oflag;

    restore_state.fd = fd;
    restore_state.saved = saved;
    restore_state.active.store(true);
    install_handlers();
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        const int code = errno;
        restore_state.active.store(false);
        remove_handlers();
        return os_error(code, "tcsetattr (raw)");
    }
    return RawMode(fd, saved);
}

RawMode::RawMode(RawMode&& other) noexcept : fd_(other.fd_), saved_(other.saved_) { other.fd_ = -1; }

void RawMode::restore() {
    if (fd_ < 0) return;
    ::tcsetattr(fd_, TCSANOW, &saved_);
    restore_state.active.store(false);
    remove_handlers();
    fd_ = -1;
}

}  // namespace ombrivale::cli::local_tty
