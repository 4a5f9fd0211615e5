#include "update/hex.h"

namespace ombrivale::update {

namespace {

std::optional<unsigned char> digit_value(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
    return std::nullopt;
}

std::optional<unsigned char> pair_value(char high, char low) {
    const auto low_value = digit_value(low);
    if (!low_value) return std::nullopt;
    if (high == '+') return low_value;
    const auto high_value = digit_value(high);
    if (!high_value) return std::nullopt;
    return static_cast<unsigned char>(*high_value << 4 | *low_value);
}

}  // namespace

std::optional<std::vector<unsigned char>> hex_decode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto value = pair_value(text[i], text[i + 1]);
        if (!value) return std::nullopt;
        bytes.push_back(*value);
    }
    return bytes;
}

}  // namespace ombrivale::update
