#pragma once

#include <string>
#include <string_view>

#include "error/error.h"

namespace ombrivale::terminal {

// The "jti" of the grant's payload, the salt of the key derivation. The grant's signature is the
// gateway's and the agent's to check, not ours.
Result<std::string> grant_jti(std::string_view grant);

}  // namespace ombrivale::terminal
