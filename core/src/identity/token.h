#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/error.h"
#include "identity/form.h"
#include "secret/secret.h"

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

// One JSON text of each kind; a failure is the JSON reader's message with its line and column.
Result<Tokens> read_tokens(std::string_view body);
Result<OAuthError> read_oauth_error(std::string_view body);

// POSTs the grant `form` (after "client_id") to the issuer's token endpoint with a DPoP proof made
// with `key`, retrying once when the provider asks for a server nonce. A refusal with
// "invalid_grant" or "invalid_dpop_proof" is `LoginRequired::Expired`.
Result<Tokens> token_request(std::string_view issuer, std::span<const unsigned char> key,
                             std::span<const FormPair> form);

}  // namespace ombrivale::identity
