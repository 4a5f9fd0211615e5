#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// ASCII case, for the names protocols compare without regard to case (header names, host labels,
// percent escapes) and for user names the service matches the same way. Other bytes are left as
// they are: Unicode case is `text::lowercase`'s. Header-only: the URL parser's fuzz build links no
// library of ours.
namespace ombrivale::text {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

}  // namespace ombrivale::text
