#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "error/error.h"
#include "identity/stored.h"
#include "platform/keychain.h"
#include "secret/secret.h"

namespace ombrivale::identity {

// A signed-in session: the bearer token the service API takes. Never persisted.
struct Session {
    std::string access_token;

    // A fresh access token from the stored login, saving the refresh token when the provider
    // rotated it. `LoginRequired` (either case) means the user has to sign in again; any other
    // error is a failure to report. Runs under the login lock; from the refresh to the save, the
    // signals that would end the program wait (`TokenRotation`).
    static Result<Session> resume(const Config& config, platform::Keychain& keychain);
};

// What a refresh gives back: the new refresh token only when the provider rotated it.
struct Refreshed {
    std::string access_token;
    std::optional<SecretString> refresh_token;
};

// Spends the stored login's refresh token at the token endpoint of `issuer` (the configured
// issuer's text). A login of another issuer is `LoginRequired::NotLoggedIn`, with nothing sent.
Result<Refreshed> refresh(std::string_view issuer, const Stored& stored);

// Asks the provider to end the session of the stored login's refresh token: true when it answered
// with a 2xx status, false for any other status.
Result<bool> end_session(const Stored& stored);

// What a logout found and what the provider said.
enum class LoggedOut {
    nothing_stored,
    session_ended,
    // The provider answered with a status other than 2xx; the login is gone from this computer all
    // the same, but its session may live on at the provider.
    provider_refused,
};

// Removes the stored login from this computer and asks the provider to end its session. Once one
// was read it is removed whatever the provider says, and whatever the login lock file is.
Result<LoggedOut> logout(platform::Keychain& keychain);

}  // namespace ombrivale::identity
