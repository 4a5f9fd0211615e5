#pragma once

#include <signal.h>

#include <chrono>

#include "error/error.h"

namespace ombrivale::identity {

// Spending the stored refresh token and saving the one the provider gives in its place belong
// together: the provider forgets the spent token as it answers, so a program that ends between the
// two leaves the vault holding a token that no longer works, and the user signed out. While a
// rotation lives, the signals that end a program from outside (SIGINT, SIGTERM, SIGHUP) wait, on
// whichever thread they arrive, and take effect as they would have once the last rotation of the
// process is over: a program they end ends right after its save. A login that replaces another
// holds one as well, from ending the older session to saving its own. A program on its way out
// closes the rotations: none begins any more, and those under way finish.
class TokenRotation {
public:
    // Fails, so that nothing is sent, once the rotations are closed.
    static Result<TokenRotation> begin();

    // Ends the rotation; it must end on the thread that began it, whose signal mask it restores.
    ~TokenRotation();
    TokenRotation(TokenRotation&& other) noexcept;
    TokenRotation(const TokenRotation&) = delete;
    TokenRotation& operator=(const TokenRotation&) = delete;
    TokenRotation& operator=(TokenRotation&&) = delete;

private:
    explicit TokenRotation(const sigset_t& thread_mask) : thread_mask_(thread_mask) {}

    // The beginning thread's mask before the rotation blocked the signals.
    sigset_t thread_mask_;
    bool ended_ = false;
};

// For a program on its way out: no rotation begins from now on, and this waits until those under
// way are over, at most `limit`. False when one still was at the limit.
bool close_token_rotations(std::chrono::milliseconds limit);

}  // namespace ombrivale::identity
