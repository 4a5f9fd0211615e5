#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Writing JSON strings by hand, for the texts that are built without a document tree: a large
// listing (a tree costs several times the time) and lines that carry secrets (a tree would be one
// more copy nobody wipes).
namespace ombrivale::json {

namespace detail {

// The bytes JSON takes as they are inside a string: all but the quote, the backslash and the
// control characters. A table: one look-up per byte of a long listing.
inline constexpr auto plain_in_output = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 256; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}();

// How one byte that JSON does not take as it is inside a string is written.
struct Escape {
    char text[6];
    std::size_t size;
    std::string_view view() const { return {text, size}; }
};
Escape escape_of(unsigned char byte);

}  // namespace detail

// Hands `put` the pieces of the JSON string of `text`, quotes included: runs of the text as it is
// and the escapes JSON requires (quote, backslash, control characters), nothing more: every other
// byte goes through as it is, so "/" and UTF-8 text stay unchanged.
template <class Put>
void write_string(std::string_view text, Put&& put) {
    put(std::string_view("\""));
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (detail::plain_in_output[byte]) continue;
        put(text.substr(plain, i - plain));
        put(detail::escape_of(byte).view());
        plain = i + 1;
    }
    put(text.substr(plain));
    put(std::string_view("\""));
}

// `write_string` onto the end of `out`.
inline void append_string(std::string& out, std::string_view text) {
    write_string(text, [&out](std::string_view piece) { out += piece; });
}

}  // namespace ombrivale::json
