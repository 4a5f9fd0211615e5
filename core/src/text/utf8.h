#pragma once

#include <string>
#include <string_view>

namespace ombrivale::text {

// The text with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD, one
// replacement per maximal ill-formed subpart (as the Unicode Standard recommends).
std::string lossy_utf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no surrogates, no overlong forms, nothing above U+10FFFF).
bool is_utf8(std::string_view bytes);

}  // namespace ombrivale::text
