#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string_view>

// Column layout for the plain-text tables the listing commands print.
namespace ombrivale::cli {

// Unicode scalar values: the service's texts came through a JSON reader, so they are valid UTF-8
// and every byte that is not a continuation byte starts one character.
std::size_t char_count(std::string_view text);

// The text, then spaces up to `width` characters.
void put_padded(std::ostream& out, std::string_view text, std::size_t width);

// The widest `text_of(item)` in characters, never below `min_width`.
template <class Items, class TextOf>
std::size_t column_width(const Items& items, std::size_t min_width, TextOf text_of) {
    std::size_t width = min_width;
    for (const auto& item : items) width = std::max(width, char_count(text_of(item)));
    return width;
}

}  // namespace ombrivale::cli
