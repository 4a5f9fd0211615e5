/*
 * Checks the text helpers against tables of cases. Trimming and word splitting treat no-break,
 * ideographic and paragraph separators as white space, but not the zero width space. Case mapping
 * uses full root-locale mappings that can change a string's length. first_character returns one
 * encoded code point. Bytes that are not valid UTF-8 never count as space, and case mapping passes
 * them through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace ombrivale::text {
namespace {

// Each row gives an input, its expected trim and its expected words. The trim keeps inner white
// space, such as the triple space and tab in the ascii row, while the words drop every run of it.
TEST(UnicodeTest, WhiteSpaceIsTheUnicodeProperty) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view trimmed;
        std::vector<std::string_view> words;
    } cases[] = {
        {"empty", "", "", {}},
        {"only spaces", " \t\n", "", {}},
        {"ascii runs", "  ana   maria\tsilva ", "ana   maria\tsilva", {"ana", "maria", "silva"}},
        {"no-break and ideographic spaces", "\u00A0ana\u3000silva\u2029", "ana\u3000silva", {"ana", "silva"}},
        {"zero width space is not white space", "\u200Bana", "\u200Bana", {"\u200Bana"}},
        {"a stray byte is part of a word", "\xFF ana", "\xFF ana", {"\xFF", "ana"}},
        {"the tail of a no-break space alone is no space", "ana\xA0", "ana\xA0", {"ana\xA0"}},
    };
    for (const auto& c : cases) {
        // Labels any failure with the row's name, so a broken row can be told apart inside the
        // loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trim_white_space(c.text), c.trimmed);
        EXPECT_EQ(white_space_words(c.text), c.words);
    }
}

TEST(UnicodeTest, FullCaseMappingOfTheRootLocale) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view lower;
        std::string_view upper;
    } cases[] = {
        {"accented", "ÁREA São", "área são", "ÁREA SÃO"},
        {"sharp s grows when upper-cased", "straße", "straße", "STRASSE"},
        {"dotted capital I grows when lower-cased", "\u0130", "i\u0307", "\u0130"},
        {"not tailored to Turkish", "I", "i", "I"},
        {"bytes that are not UTF-8 pass through", "A\xFF\xC3", "a\xFF\xC3", "A\xFF\xC3"},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowercase(c.text), c.lower);
        EXPECT_EQ(uppercase(c.text), c.upper);
    }
}

// A four-byte sequence comes back whole, a stray byte comes back as one byte, and empty input
// gives empty output.
TEST(UnicodeTest, FirstCharacterIsOneCodePoint) {
    EXPECT_EQ(first_character("élan"), "é");
    EXPECT_EQ(first_character("\xF0\x9F\x98\x80x"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(first_character("\x80z"), "\x80");
    EXPECT_EQ(first_character(""), "");
}

}  // namespace
}  // namespace ombrivale::text
