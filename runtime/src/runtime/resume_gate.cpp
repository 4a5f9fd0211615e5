/*
 * Lets concurrent workers share one session resume, and remembers a few refused tokens with their
 * replacements, so a holder of a replaced token takes the newest one instead of resuming.
 */
#include "runtime/resume_gate.h"

namespace ombrivale::runtime {

std::optional<std::string> ResumeGate::replacement_locked(const std::string& token) const {
    std::optional<std::string> found;
    // Follows the chain: a token replaced twice gives the newest one.
    for (const auto& [old, fresh] : replaced_) {
        // Pairs are newest last, so one pass follows a chain: with (A, B) then (B, C), A gives B
        // and then C.
        if (old == token || (found && old == *found)) found = fresh;
    }
    return found;
}

std::string ResumeGate::current(std::string token) const {
    std::lock_guard lock(mutex_);
    if (auto fresh = replacement_locked(token)) return std::move(*fresh);
    return token;
}

Result<std::string> ResumeGate::resume(const Config& config, std::optional<std::string> refused) {
    std::unique_lock lock(mutex_);
    if (refused) {
        if (auto fresh = replacement_locked(*refused)) return std::move(*fresh);
    }
    if (running_) {
        const auto shared = *running_;
        // Unlocked before waiting, so the resumer can relock to record its result.
        lock.unlock();
        return shared.get();
    }
    std::promise<Result<std::string>> promise;
    running_ = promise.get_future().share();
    lock.unlock();

    Result<std::string> resumed = resume_(config);

    lock.lock();
    if (resumed && refused) {
        replaced_.emplace_back(std::move(*refused), *resumed);
        if (replaced_.size() > remembered) replaced_.pop_front();
    }
    running_.reset();
    lock.unlock();
    promise.set_value(resumed);
    return resumed;
}

}  // namespace ombrivale::runtime
