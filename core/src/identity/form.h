#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "secret/secret.h"

// application/x-www-form-urlencoded, as the WHATWG URL Standard writes and reads it: the token
// requests' bodies, the authorization URL's query and the callback's query.
namespace ombrivale::identity {

using FormPair = std::pair<std::string_view, std::string_view>;

// "name=value" pairs joined by "&": a space becomes "+", every byte but ASCII letters, digits and
// "*", "-", ".", "_" is percent-encoded. The values of token requests are secrets (a refresh token,
// a code verifier), so the text is built in a wiping buffer.
SecretString form_encode(std::span<const FormPair> pairs);

// Each name with its last value, "+" read as a space and percent escapes decoded; bytes that are
// not UTF-8 become U+FFFD.
std::map<std::string, std::string> form_decode(std::string_view query);

}  // namespace ombrivale::identity
