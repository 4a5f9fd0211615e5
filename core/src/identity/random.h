#pragma once

#include <cstddef>
#include <string>

#include "error/error.h"

namespace ombrivale::identity {

// `count` bytes of the operating system's secure random source as base64url without padding;
// "sem aleatoriedade" when the source fails.
Result<std::string> random_b64(std::size_t count);

}  // namespace ombrivale::identity
