#include "conversation/signal_flag.h"

#include <errno.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <string>

#include "error/os_error.h"

namespace ombrivale::cli::conversation {
namespace {

std::array<std::atomic<bool>, NSIG> raised_signals{};
std::array<struct sigaction, NSIG> previous_actions{};

extern "C" void note_signal(int signal) { raised_signals[static_cast<std::size_t>(signal)].store(true); }

}  // namespace

Result<SignalFlag> SignalFlag::watch(int signal) {
    const auto index = static_cast<std::size_t>(signal);
    raised_signals[index].store(false);
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // Calls in progress go on rather than fail with EINTR: a write of remote output cut short by a
    // window change must not end the conversation. The loop looks at the flag often enough.
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, &previous_actions[index]) != 0) return os_error(errno);
    return SignalFlag(signal);
}

SignalFlag::SignalFlag(SignalFlag&& other) noexcept : signal_(other.signal_) { other.signal_ = 0; }

SignalFlag::~SignalFlag() {
    if (signal_ != 0) ::sigaction(signal_, &previous_actions[static_cast<std::size_t>(signal_)], nullptr);
}

bool SignalFlag::raised() const { return raised_signals[static_cast<std::size_t>(signal_)].load(); }

bool SignalFlag::take() { return raised_signals[static_cast<std::size_t>(signal_)].exchange(false); }

}  // namespace ombrivale::cli::conversation
