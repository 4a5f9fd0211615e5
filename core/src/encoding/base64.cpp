/*
 * Implements both base64 variants with one encoder and one decoder, driven by an Alphabet that
 * gives the digit order and whether padding is used, plus a 256-entry reverse table built at
 * compile time for each alphabet. Decoding strips the padding, validates every character and the
 * unused trailing bits, and only then unpacks groups of four digits into three bytes.
 */
#include "encoding/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ombrivale::encoding {
namespace {

struct Alphabet {
    std::string_view digits;
    bool padded;
};

constexpr Alphabet standard{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true};
constexpr Alphabet url_safe{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false};

// Marks the bytes of the reverse table that are not digits of the alphabet; no digit index reaches
// it, since indexes stop at 63.
constexpr std::uint8_t not_a_digit = 0xFF;

constexpr std::array<std::uint8_t, 256> digit_values(std::string_view digits) {
    std::array<std::uint8_t, 256> values{};
    values.fill(not_a_digit);
    for (std::size_t i = 0; i < digits.size(); ++i)
        values[static_cast<unsigned char>(digits[i])] = static_cast<std::uint8_t>(i);
    return values;
}

constexpr auto standard_values = digit_values(standard.digits);
constexpr auto url_safe_values = digit_values(url_safe.digits);

std::string encode(std::span<const unsigned char> bytes, const Alphabet& alphabet) {
    // Worked example: 5 bytes give whole 1 and rest 2, so the padded form has 8 characters and the
    // url-safe form has 4 + 3 = 7.
    const std::size_t whole = bytes.size() / 3, rest = bytes.size() % 3;
    const std::size_t length = whole * 4 + (rest == 0 ? 0 : alphabet.padded ? 4 : rest + 1);
    std::string out(length, '=');
    std::size_t o = 0;
    auto put = [&](std::uint32_t group, int digits) {
        // Digit d takes six bits from the top of the 24-bit group: d = 0 takes bits 18 to 23, and
        // d = 3 takes bits 0 to 5.
        for (int d = 0; d < digits; ++d) out[o++] = alphabet.digits[(group >> (18 - 6 * d)) & 0x3F];
    };
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
        put(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2], 4);
    // One leftover byte fills two digits and two bytes fill three; any padded positions keep the
    // '=' the string was filled with.
    if (rest == 1) put(std::uint32_t{bytes[i]} << 16, 2);
    if (rest == 2) put(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8, 3);
    return out;
}

// The digits of `text` without its padding, or nullopt when the padding is malformed for the
// alphabet. A final group of one digit can never be valid (it carries fewer than eight bits).
std::optional<std::string_view> unpadded_digits(std::string_view text, const Alphabet& alphabet) {
    if (!alphabet.padded) {
        // Unpadded text has no padding to check, but a length of 1 modulo 4 cannot come from any
        // byte count.
        if (text.size() % 4 == 1) return std::nullopt;
        return text;
    }
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    return text.substr(0, text.size() - padding);
}

std::optional<std::vector<unsigned char>> decode(std::string_view text, const Alphabet& alphabet,
                                                 const std::array<std::uint8_t, 256>& values) {
    auto digits = unpadded_digits(text, alphabet);
    if (!digits) return std::nullopt;
    const std::size_t rest = digits->size() % 4;
    // Catches padded text that had three '=' or a lone digit before its padding.
    if (rest == 1) return std::nullopt;
    // Every character is checked before anything is written, so a refused text leaves no partly
    // decoded secret behind.
    for (char c : *digits)
        if (values[static_cast<unsigned char>(c)] == not_a_digit) return std::nullopt;
    auto value = [&](std::size_t k) { return std::uint32_t{values[static_cast<unsigned char>((*digits)[k])]}; };
    // Two digits carry 12 bits and one byte uses 8, so the last digit's low 4 bits must be zero;
    // three digits carry 18 bits for 16 used, leaving 2 bits.
    if (rest == 2 && (value(digits->size() - 1) & 0x0F) != 0) return std::nullopt;
    if (rest == 3 && (value(digits->size() - 1) & 0x03) != 0) return std::nullopt;

    // Worked example: 7 digits give 1 * 3 + (3 - 1) = 5 bytes.
    std::vector<unsigned char> out(digits->size() / 4 * 3 + (rest == 0 ? 0 : rest - 1));
    std::size_t o = 0;
    for (std::size_t i = 0; i < digits->size(); i += 4) {
        const std::size_t n = std::min<std::size_t>(4, digits->size() - i);
        std::uint32_t group = 0;
        // Packs up to four digits left-aligned into 24 bits, with missing digits as zero bits.
        for (std::size_t d = 0; d < 4; ++d) group = group << 6 | (d < n ? value(i + d) : 0);
        // n digits yield n - 1 bytes taken from the top; the cast keeps only the low eight bits of
        // each shift.
        for (std::size_t b = 0; b + 1 < n; ++b) out[o++] = static_cast<unsigned char>(group >> (16 - 8 * b));
    }
    return out;
}

}  // namespace

std::string encode_base64(std::span<const unsigned char> bytes) { return encode(bytes, standard); }

std::optional<std::vector<unsigned char>> decode_base64(std::string_view text) {
    return decode(text, standard, standard_values);
}

std::string encode_base64url(std::span<const unsigned char> bytes) { return encode(bytes, url_safe); }

std::optional<std::vector<unsigned char>> decode_base64url(std::string_view text) {
    return decode(text, url_safe, url_safe_values);
}

}  // namespace ombrivale::encoding
