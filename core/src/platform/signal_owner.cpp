#include "platform/signal_owner.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "error/os_error.h"
#include "log/log.h"
#include "platform/ending_signals.h"

namespace ombrivale::platform {
namespace {

constexpr std::string_view log_target = "ombrivale_core::platform";

constexpr std::array ending_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

constexpr std::string_view held_notice =
    "Aguarde: salvando a sessão renovada antes de sair. Outro Ctrl-C sai na hora, mas aí o login se perde.\n";

struct Owner {
    std::mutex mutex;
    bool started = false;
    EndingSignals ending;
    std::array<std::atomic<bool>*, NSIG> flags{};
    std::vector<const std::function<void()>*> before_end;
};

// Never destroyed: the owner's thread, and a worker ending its hold, may still use it while the
// process exits.
Owner& owner() {
    static auto* const one = new Owner;
    return *one;
}

bool is_ending(int signal) { return std::ranges::find(ending_signals, signal) != ending_signals.end(); }

bool ignored(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

// Called with the owner's lock held, which it never gives back: whatever asks the owner from now on
// waits for the end.
[[noreturn]] void end_by(Owner& all, int signal) {
    for (const auto* action : all.before_end) (*action)();
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    ::sigaction(signal, &by_default, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    // Sent to this very thread, which now neither blocks nor handles it: the process ends as the
    // signal ends it, so a shell or a session manager sees what ended it.
    ::raise(signal);
    ::_exit(128 + signal);
}

void take(int signal) {
    Owner& all = owner();
    std::unique_lock lock(all.mutex);
    if (std::atomic<bool>* flag = all.flags[static_cast<std::size_t>(signal)]) {
        flag->store(true);
        return;
    }
    // A window change nobody watches is ignored, as by default.
    if (!is_ending(signal)) return;
    switch (all.ending.arrived(signal)) {
        case EndingSignals::Verdict::end_now: end_by(all, signal);
        case EndingSignals::Verdict::cut_short:
            log::warn(log_target,
                      "o programa foi interrompido no meio da renovação da sessão; o login pode ter se perdido");
            end_by(all, signal);
        case EndingSignals::Verdict::hold: return;
        case EndingSignals::Verdict::hold_and_tell:
            // Outside the lock: a standard error nobody reads must not hold up the work it waits for.
            lock.unlock();
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, held_notice.data(), held_notice.size());
            return;
    }
}

// The signals the owner takes: those not ignored at the start, so an ignored one stays ignored.
sigset_t owned_set(SignalReception reception) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals)
        if (!ignored(signal)) sigaddset(&set, signal);
    if (reception == SignalReception::waited) sigaddset(&set, SIGWINCH);
    return set;
}

Result<void> start_thread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& error) {
        return os_error(error.code().value(), "não foi possível iniciar a thread dos sinais");
    }
    return {};
}

Result<void> wait_for_signals() {
    const sigset_t set = owned_set(SignalReception::waited);
    // Before the thread starts, which takes this mask, as every thread started later does.
    if (const int code = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); code != 0) return os_error(code);
    return start_thread([set] {
        for (;;) {
            int signal = 0;
            if (::sigwait(&set, &signal) == 0) take(signal);
        }
    });
}

// The handler's end of the pipe, written before any handler is installed.
int hand_over_fd = -1;

extern "C" void hand_over(int signal) {
    const int saved_errno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(hand_over_fd, &byte, 1);
    errno = saved_errno;
}

Result<void> catch_signals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return os_error(errno);
    // A handler never waits: should the pipe ever be full, the owner has plenty to read already.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    hand_over_fd = ends[1];
    const sigset_t set = owned_set(SignalReception::caught);
    OMB_TRY(start_thread([fd = ends[0]] {
        for (;;) {
            unsigned char signal = 0;
            const ssize_t got = ::read(fd, &signal, 1);
            if (got == 1) take(signal);
            if (got == 0 || (got < 0 && errno != EINTR)) return;
        }
    }));
    for (const int signal : ending_signals) {
        if (!sigismember(&set, signal)) continue;
        struct sigaction handing {};
        handing.sa_handler = hand_over;
        sigfillset(&handing.sa_mask);
        handing.sa_flags = SA_RESTART;
        if (::sigaction(signal, &handing, nullptr) != 0) return os_error(errno);
    }
    return {};
}

}  // namespace

Result<void> own_signals(SignalReception reception) {
    {
        Owner& all = owner();
        const std::lock_guard lock(all.mutex);
        if (all.started) return fail("os sinais do programa já têm dono");
        all.started = true;
    }
    return reception == SignalReception::waited ? wait_for_signals() : catch_signals();
}

SignalHold::SignalHold() {
    Owner& all = owner();
    const std::lock_guard lock(all.mutex);
    all.ending.work_begins();
}

SignalHold::~SignalHold() {
    if (!holding_) return;
    Owner& all = owner();
    const std::lock_guard lock(all.mutex);
    if (const auto waited = all.ending.work_ends()) end_by(all, *waited);
}

BeforeSignalEnd::BeforeSignalEnd(std::function<void()> action)
    : action_(std::make_unique<const std::function<void()>>(std::move(action))) {
    Owner& all = owner();
    const std::lock_guard lock(all.mutex);
    all.before_end.push_back(action_.get());
}

BeforeSignalEnd::~BeforeSignalEnd() {
    if (!action_) return;
    Owner& all = owner();
    const std::lock_guard lock(all.mutex);
    std::erase(all.before_end, action_.get());
}

SignalFlag::SignalFlag(int signal) : signal_(signal) {
    Owner& all = owner();
    const std::lock_guard lock(all.mutex);
    all.flags[static_cast<std::size_t>(signal_)] = &raised_;
}

SignalFlag::~SignalFlag() {
    Owner& all = owner();
    const std::lock_guard lock(all.mutex);
    all.flags[static_cast<std::size_t>(signal_)] = nullptr;
}

}  // namespace ombrivale::platform
