#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"
#include "secret/secret.h"

// The identity provider's token answers, read apart from the request that brings them so that the
// readers of outside input can be exercised on their own.
namespace ombrivale::identity {

// The token endpoint's success answer.
struct Tokens {
    std::string access_token;
    std::optional<SecretString> refresh_token;
    std::optional<std::string> session_state;
};

// An OAuth 2.0 error body (RFC 6749 section 5.2).
struct OAuthError {
    std::string error;
    // Empty when the provider sent none or null.
    std::string error_description;
};

// One JSON text of each kind; a failure is the JSON reader's message with its line and column. An
// empty refresh token makes a token answer malformed.
Result<Tokens> read_tokens(std::string_view body);
Result<OAuthError> read_oauth_error(std::string_view body);

}  // namespace ombrivale::identity
