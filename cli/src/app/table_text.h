#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string_view>

// Column layout for the plain-text tables the listing commands print. Cells hold the service's
// texts, so each is shown with its control characters as visible escapes (a name must not clear
// the screen or forge a row), and widths count what is shown.
namespace ombrivale::cli {

// Characters shown for the text: Unicode scalar values of its visible form. The service's texts
// came through a JSON reader, so they are valid UTF-8 and every byte that is not a continuation
// byte starts one character.
std::size_t shown_width(std::string_view text);

// The text as shown, then spaces up to `width` characters.
void put_padded(std::ostream& out, std::string_view text, std::size_t width);

// The text as shown, for a last column that needs no padding.
void put_cell(std::ostream& out, std::string_view text);

// The widest `text_of(item)` as shown, never below `min_width`.
template <class Items, class TextOf>
std::size_t column_width(const Items& items, std::size_t min_width, TextOf text_of) {
    std::size_t width = min_width;
    for (const auto& item : items) width = std::max(width, shown_width(text_of(item)));
    return width;
}

}  // namespace ombrivale::cli
