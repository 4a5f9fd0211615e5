#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

#include "error/error.h"

namespace ombrivale::fs {

// Copies what is left to read of `from` into `to`, handing each piece to `seen` (when given) on its
// way. A source of more than `max_bytes`, by its size or by what it yields, is refused as
// `FileError::TooLarge` without reading further. Errors are the operating system's, without context.
Result<void> copy_contents(int from, int to, std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max(),
                           const std::function<void(std::span<const unsigned char>)>& seen = {});

}  // namespace ombrivale::fs
