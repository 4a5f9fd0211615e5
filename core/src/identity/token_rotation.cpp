#include "identity/token_rotation.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "log/log.h"

namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";

constexpr std::array held_signals{SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t held_count = held_signals.size();

// Written by the handler, on whatever thread the signal chose: only lock-free atomics are safe
// there.
std::array<std::atomic<bool>, held_count> arrived{};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void note_arrival(int signal) {
    for (std::size_t i = 0; i < held_count; ++i)
        if (held_signals[i] == signal) arrived[i].store(true);
}

struct Rotations {
    std::mutex mutex;
    std::condition_variable idle;
    int under_way = 0;
    bool closed = false;
    // The handling each signal had before the first rotation of a run of them; `replaced` says
    // which ones this code changed (an ignored signal stays ignored).
    std::array<struct sigaction, held_count> previous{};
    std::array<bool, held_count> replaced{};
};

// Never destroyed: a detached worker may end its rotation while the process exits.
Rotations& rotations() {
    static auto* const all = new Rotations;
    return *all;
}

sigset_t held_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : held_signals) sigaddset(&set, signal);
    return set;
}

// Blocking the signals on the rotating thread alone would not do: the kernel hands a signal sent to
// the process to any thread that does not block it (the keychain library's own threads, a reader of
// standard input, the desktop application's workers), whose default handling ends the whole
// process.
void note_instead(Rotations& all) {
    for (std::size_t i = 0; i < held_count; ++i) {
        ::sigaction(held_signals[i], nullptr, &all.previous[i]);
        all.replaced[i] = all.previous[i].sa_handler != SIG_IGN;
        if (!all.replaced[i]) continue;
        struct sigaction noting {};
        noting.sa_handler = note_arrival;
        sigfillset(&noting.sa_mask);
        noting.sa_flags = SA_RESTART;
        ::sigaction(held_signals[i], &noting, nullptr);
    }
}

// Puts the earlier handling back and says which signals arrived meanwhile.
std::array<bool, held_count> restore_handling(Rotations& all) {
    std::array<bool, held_count> came{};
    for (std::size_t i = 0; i < held_count; ++i) {
        if (all.replaced[i]) ::sigaction(held_signals[i], &all.previous[i], nullptr);
        came[i] = arrived[i].exchange(false);
    }
    return came;
}

}  // namespace

Result<TokenRotation> TokenRotation::begin() {
    Rotations& all = rotations();
    const std::lock_guard lock(all.mutex);
    if (all.closed) return fail("o programa está fechando: a sessão não é renovada agora");
    const sigset_t held = held_set();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &held, &before);
    if (all.under_way++ == 0) note_instead(all);
    return TokenRotation(before);
}

TokenRotation::TokenRotation(TokenRotation&& other) noexcept : thread_mask_(other.thread_mask_) { other.ended_ = true; }

TokenRotation::~TokenRotation() {
    if (ended_) return;
    Rotations& all = rotations();
    std::array<bool, held_count> came{};
    {
        const std::lock_guard lock(all.mutex);
        if (--all.under_way == 0) {
            came = restore_handling(all);
            all.idle.notify_all();
        }
    }
    // What waited blocked on this thread now arrives, handled as it would have been.
    ::pthread_sigmask(SIG_SETMASK, &thread_mask_, nullptr);
    // What another thread noted is sent again, to the process as a whole as it came.
    for (std::size_t i = 0; i < held_count; ++i)
        if (came[i]) ::kill(::getpid(), held_signals[i]);
}

bool close_token_rotations(std::chrono::milliseconds limit) {
    Rotations& all = rotations();
    std::unique_lock lock(all.mutex);
    all.closed = true;
    if (all.under_way == 0) return true;
    log::info(log_target, "aguardando a renovação da sessão em curso antes de sair");
    return all.idle.wait_for(lock, limit, [&] { return all.under_way == 0; });
}

}  // namespace ombrivale::identity
