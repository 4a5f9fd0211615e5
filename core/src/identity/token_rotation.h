#pragma once

#include <chrono>
#include <utility>

#include "error/error.h"
#include "platform/signal_owner.h"

namespace ombrivale::identity {

// Spending the stored refresh token and saving the one the provider gives in its place belong
// together: the provider forgets the spent token as it answers, so a program that ends between the
// two leaves the vault holding a token that no longer works, and the user signed out. While a
// rotation lives, the signals that end a program from outside wait (`platform::SignalHold`), and
// end it right after the last rotation's save; a second one ends it at once, for a user who would
// rather lose the login than wait. A login that replaces another holds one as well, from ending the
// older session to saving its own. A program on its way out closes the rotations: none begins any
// more, and those under way finish.
class TokenRotation {
public:
    // Fails, so that nothing is sent, once the rotations are closed.
    static Result<TokenRotation> begin();

    // Ends the rotation, on whichever thread.
    ~TokenRotation();
    TokenRotation(TokenRotation&& other) noexcept
        : hold_(std::move(other.hold_)), under_way_(std::exchange(other.under_way_, false)) {}
    TokenRotation(const TokenRotation&) = delete;
    TokenRotation& operator=(const TokenRotation&) = delete;
    TokenRotation& operator=(TokenRotation&&) = delete;

private:
    TokenRotation() = default;

    platform::SignalHold hold_;
    bool under_way_ = true;
};

// For a program on its way out: no rotation begins from now on, and this waits until those under
// way are over, at most `limit`. False, after a warning in the log, when one still was at the limit.
bool close_token_rotations(std::chrono::milliseconds limit);

}  // namespace ombrivale::identity
