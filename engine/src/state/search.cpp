#include "state/search.h"

#include <array>

#include "text/unicode.h"

namespace ombrivale::state {

namespace {

// U+00E0 to U+00FC are written 0xC3 followed by 0xA0 to 0xBC; the letter each becomes, or 0 where
// the character stays.
constexpr std::array<char, 0xBD - 0xA0> folded_latin{
    'a', 'a', 'a', 'a', 'a', 0,   0,   'c',  // à á â ã ä å æ ç
    'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // è é ê ë ì í î ï
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,    // ð ñ ò ó ô õ ö ÷
    0,   'u', 'u', 'u', 'u',                 // ø ù ú û ü
};

char folded(unsigned char lead, unsigned char trail) {
    if (lead != 0xC3 || trail < 0xA0 || trail > 0xBC) return 0;
    return folded_latin[trail - 0xA0];
}

}  // namespace

std::string fold_accents(std::string_view text) {
    std::string lower = text::lowercase(text);
    std::size_t out = 0;
    for (std::size_t in = 0; in < lower.size(); ++in) {
        const char letter =
            in + 1 < lower.size() ? folded(static_cast<unsigned char>(lower[in]), static_cast<unsigned char>(lower[in + 1])) : 0;
        if (letter != 0) {
            lower[out++] = letter;
            ++in;
        } else {
            lower[out++] = lower[in];
        }
    }
    lower.resize(out);
    return lower;
}
}  // namespace ombrivale::state
