#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ombrivale::update {

// The bytes that an announced digest spells, read two characters at a time: two hex digits of either
// case, or "+" and one hex digit (a pair read as a signed base-16 number). None when the text is not
// ASCII, has an odd length, or holds any other pair; the empty text gives no bytes.
std::optional<std::vector<unsigned char>> hex_decode(std::string_view text);

}  // namespace ombrivale::update
