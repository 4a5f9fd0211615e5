#include "state/search.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

#include "linking/icu.h"
#include "text/unicode.h"

namespace ombrivale::state {

namespace {

// The letter each of U+00E0 to U+00FC becomes, or 0 where the character stays.
constexpr std::array<char, 0xFD - 0xE0> folded_latin{
    'a', 'a', 'a', 'a', 'a', 0,   0,   'c',  // à á â ã ä å æ ç
    'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // è é ê ë ì í î ï
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,    // ð ñ ò ó ô õ ö ÷
    0,   'u', 'u', 'u', 'u',                 // ø ù ú û ü
};

// The letter a lower-case character folds to, or 0 where it stays.
char folded(UChar32 lower) {
    return lower >= 0xE0 && lower < 0xFD ? folded_latin[static_cast<std::size_t>(lower - 0xE0)] : 0;
}

// The two characters whose full lower case (in the root locale) is not their simple one: İ becomes
// two characters, and Σ becomes ς or σ depending on the letters around it.
constexpr UChar32 capital_i_with_dot = 0x130;
constexpr UChar32 capital_sigma = 0x3A3;

// No character's simple lower case is longer than half as much again as the character (Ⱥ, two
// bytes, becomes ⱥ, three), so this much room always holds it.
std::size_t lowercase_room(std::string_view text) { return text.size() + text.size() / 2; }

// Writes the folded lower case of `text` at `to` one character at a time, which is the full mapping
// for every text without İ and Σ. The end of what it wrote, or none for those and for bytes that
// are not UTF-8, which the full mapping handles, as it handles every text outside ASCII when ICU
// cannot be opened.
char* fold_by_character(std::string_view text, char* to) {
    const auto icu = linking::icu();
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        const auto byte = static_cast<unsigned char>(text[static_cast<std::size_t>(at)]);
        if (byte < 0x80) {
            *to++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++at;
            continue;
        }
        UChar32 c;
        U8_NEXT(text.data(), at, length, c);
        if (c < 0 || c == capital_i_with_dot || c == capital_sigma || !icu) return nullptr;
        const UChar32 lower = (*icu)->to_lower(c);
        if (const char letter = folded(lower); letter != 0) {
            *to++ = letter;
            continue;
        }
        std::int32_t written = 0;
        U8_APPEND_UNSAFE(to, written, lower);
        to += written;
    }
    return to;
}

// Drops the accents of a text already in lower case (valid or not as UTF-8).
std::string fold_lowercase(std::string_view lower) {
    std::string out;
    out.reserve(lower.size());
    for (std::size_t in = 0; in < lower.size(); ++in) {
        const auto lead = static_cast<unsigned char>(lower[in]);
        const auto trail = in + 1 < lower.size() ? static_cast<unsigned char>(lower[in + 1]) : 0U;
        // Two-byte characters: 110xxxxx 10xxxxxx.
        const char letter = (lead & 0xE0U) == 0xC0U && (trail & 0xC0U) == 0x80U
                                ? folded(static_cast<UChar32>((lead & 0x1FU) << 6 | (trail & 0x3FU)))
                                : 0;
        if (letter != 0) {
            out.push_back(letter);
            ++in;
        } else {
            out.push_back(lower[in]);
        }
    }
    return out;
}

}  // namespace

void append_folded(std::string& out, std::string_view text) {
    const std::size_t from = out.size();
    bool by_character = true;
    out.resize_and_overwrite(from + lowercase_room(text), [&](char* data, std::size_t) {
        char* const end = fold_by_character(text, data + from);
        by_character = end != nullptr;
        return by_character ? static_cast<std::size_t>(end - data) : from;
    });
    if (!by_character) out += fold_lowercase(text::lowercase(text));
}

std::string fold_accents(std::string_view text) {
    std::string folded;
    append_folded(folded, text);
    return folded;
}

}  // namespace ombrivale::state
