#include "state/white_space.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace ombrivale::state {

namespace {

// Whether the text ends (starts) with a White_Space character, and that character's length in bytes;
// a byte that starts no UTF-8 character is not white space.
bool ends_with_white_space(std::string_view text, std::size_t& length) {
    auto at = static_cast<std::int32_t>(text.size());
    UChar32 c;
    U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, at, c);
    length = text.size() - static_cast<std::size_t>(at);
    return c >= 0 && u_isUWhiteSpace(c);
}

bool starts_with_white_space(std::string_view text, std::size_t& length) {
    std::int32_t at = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, static_cast<std::int32_t>(text.size()), c);
    length = static_cast<std::size_t>(at);
    return c >= 0 && u_isUWhiteSpace(c);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && starts_with_white_space(text, length)) text.remove_prefix(length);
    while (!text.empty() && ends_with_white_space(text, length)) text.remove_suffix(length);
    return text;
}

}  // namespace ombrivale::state
