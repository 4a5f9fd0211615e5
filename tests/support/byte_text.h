#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bytes and text for tests that compare byte strings: written as text, shown as text or hex.
namespace ombrivale::testing {

inline std::vector<unsigned char> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

inline std::string text_of(std::span<const unsigned char> bytes) { return {bytes.begin(), bytes.end()}; }

// Lower-case, two digits a byte.
inline std::string hex_of(std::span<const unsigned char> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace ombrivale::testing
