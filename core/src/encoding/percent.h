#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Percent-encoding as URLs and form bodies share it; which bytes get escaped is each caller's set.
// Header-only: the URL parser's fuzz build links no library of ours.
namespace ombrivale::encoding {

// 0 to 15 for an ASCII hex digit of either case; -1 for anything else.
inline int hex_digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and the byte as two upper-case hex digits, appended to a std::string or any text builder
// that appends a std::string_view (a SecretWriter).
template <class Text>
void append_percent_escape(unsigned char byte, Text& out) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const char escape[] = {'%', hex[byte >> 4], hex[byte & 0xF]};
    out.append(std::string_view(escape, sizeof escape));
}

// Each "%" and two hex digits become the byte they spell; any other "%" stays as it is.
inline std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hex_digit_value(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit_value(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace ombrivale::encoding
