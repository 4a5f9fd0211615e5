#include "app/table_text.h"

namespace ombrivale::cli {

std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

void put_padded(std::ostream& out, std::string_view text, std::size_t width) {
    out << text;
    for (std::size_t n = char_count(text); n < width; ++n) out << ' ';
}

}  // namespace ombrivale::cli
