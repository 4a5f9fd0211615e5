#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"

// Case and white space by the Unicode rules, not the C locale's: names, user names and queries
// come in any script.
namespace ombrivale::text {

// The rules below come from ICU, which is linked the first time they are needed. They have no way
// to return an error, so a program links ICU here first, where a failure can still end its work as
// it decides; without ICU they leave a text as it is.
Result<void> link_unicode_rules();

// Without the White_Space characters (the Unicode property) at either end.
std::string_view trim_white_space(std::string_view text);

// The runs of characters between White_Space characters; no piece is empty.
std::vector<std::string_view> white_space_words(std::string_view text);

// Full Unicode case mapping, not tailored to a locale: one character may become several ("ß" gives
// "SS"). Bytes that are not UTF-8 pass through unchanged.
std::string lowercase(std::string_view text);
std::string uppercase(std::string_view text);

// The first character (code point) of the text, or the empty text; a byte that starts no UTF-8
// character counts as one.
std::string_view first_character(std::string_view text);

}  // namespace ombrivale::text
