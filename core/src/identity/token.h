#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/error.h"
#include "identity/form.h"
#include "identity/token_answer.h"
#include "secret/secret.h"

namespace ombrivale::identity {

// POSTs the grant `form` (after "client_id") to the issuer's token endpoint with a DPoP proof made
// with `key`, retrying once when the provider asks for a server nonce. A refusal with
// "invalid_grant" or "invalid_dpop_proof" is `LoginRequired::Expired`; no answer at all comes under
// "o Keycloak não respondeu", unless libcurl could not even be opened (`LibraryUnavailable`, alone).
Result<Tokens> token_request(std::string_view issuer, std::span<const unsigned char> key,
                             std::span<const FormPair> form);

}  // namespace ombrivale::identity
