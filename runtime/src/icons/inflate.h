#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Deflate streams as icons carry them: a gzip document, or the zlib streams inside a PNG's chunks.
// What they inflate to is what they cost, so each is inflated under a ceiling.
namespace ombrivale::runtime::icons {

enum class Wrapper { gzip, zlib };

// The bytes the first stream of `compressed` inflates to; none when the stream is damaged or cut
// short, or when it would inflate to more than `limit` bytes (inflating stops there). Bytes after the
// stream are ignored.
std::optional<std::string> inflate(std::string_view compressed, Wrapper wrapper, std::size_t limit);

// How many bytes `inflate` would give, without keeping them.
std::optional<std::size_t> inflated_size(std::string_view compressed, Wrapper wrapper, std::size_t limit);

}  // namespace ombrivale::runtime::icons
