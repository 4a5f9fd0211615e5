#pragma once

#include <system_error>

#include "error/error.h"

namespace ombrivale {

// An errno value as an error holding the operating system's own text and no context: the caller
// adds what it was doing.
inline std::unexpected<Error> os_error(int code) {
    return fail(std::error_code(code, std::generic_category()).message());
}

}  // namespace ombrivale
