/*
 * Measures and pads table cells by the visible form of their text, counting one character for each
 * byte that does not continue a UTF-8 sequence.
 */
#include "app/table_text.h"

#include <string>

#include "text/visible.h"

namespace ombrivale::cli {
namespace {

// A byte of the form 10xxxxxx continues a character, so "é" (C3 A9) counts 1.
std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

}  // namespace

std::size_t shown_width(std::string_view text) { return char_count(text::visible(text)); }

void put_padded(std::ostream& out, std::string_view text, std::size_t width) {
    const std::string shown = text::visible(text);
    out << shown;
    for (std::size_t n = char_count(shown); n < width; ++n) out << ' ';
}

void put_cell(std::ostream& out, std::string_view text) { out << text::visible(text); }

}  // namespace ombrivale::cli
