#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Header-only so that the parsers built on their own (without this library) can share it.
namespace ombrivale::text {

// The length of the well-formed UTF-8 sequence that starts at `at` (no surrogates, no overlong
// forms, nothing above U+10FFFF), or the length of its maximal ill-formed subpart negated (at least
// one byte), as the Unicode Standard defines it.
inline int utf8_sequence_length(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else
        return -1;
    for (int k = 1; k <= need; ++k) {
        if (at + k >= bytes.size()) return -k;
        const unsigned char next = byte(at + k);
        if (next < lo || next > hi) return -k;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

// The code point of the well-formed sequence of `length` bytes at `at`, as
// `utf8_sequence_length` measured it.
inline char32_t decode_utf8(std::string_view bytes, std::size_t at, int length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    if (length == 1) return byte(at);
    char32_t c = byte(at) & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (byte(at + k) & 0x3F);
    return c;
}

// `code_point` (at most U+10FFFF) appended to `out` as UTF-8.
inline void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// Whether the bytes are well-formed UTF-8.
inline bool is_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = utf8_sequence_length(bytes, i);
        if (n < 0) return false;
        i += n;
    }
    return true;
}

// The text with every byte sequence that is not well-formed UTF-8 replaced by U+FFFD, one
// replacement per maximal ill-formed subpart (as the Unicode Standard recommends).
inline std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = utf8_sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            i += -n;
        }
    }
    return out;
}

}  // namespace ombrivale::text
