#pragma once

#include <array>
#include <string_view>

// Header-only, like the rest of the text helpers.
namespace ombrivale::text {

// Unicode's White_Space characters, UTF-8 encoded.
inline constexpr std::array<std::string_view, 25> white_space{
    "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F",
    "\u3000",
};

// `text` without leading and trailing Unicode white space.
inline std::string_view trim_white_space(std::string_view text) {
    for (bool changed = true; changed;) {
        changed = false;
        for (std::string_view space : white_space) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                changed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                changed = true;
            }
        }
    }
    return text;
}

}  // namespace ombrivale::text
