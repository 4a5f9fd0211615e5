#include "text/visible.h"

#include <gtest/gtest.h>

namespace ombrivale::text {
namespace {

TEST(TextVisible, UnseenCharactersBecomeEscapesAndNothingElseChanges) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text, accents and a domain's backslash", "Ação DOMÍNIO\\ana ★", "Ação DOMÍNIO\\ana ★"},
        {"line ends and tab by their letters", "a\r\nb\tc", "a\\r\\nb\\tc"},
        {"other C0 controls and DEL in hex", std::string("\x1b[2J\x07\x00\x7f", 7), "\\x1b[2J\\x07\\x00\\x7f"},
        {"C1 controls by their code point",
         "a\xc2\x9b"
         "2J\xc2\x80\xc2\x9f",
         "a\\u009b2J\\u0080\\u009f"},
        {"characters next to the C1 range stay", "\xc2\xa0\xc3\x89", "\xc2\xa0\xc3\x89"},
        {"an override cannot turn what follows around", "invoice\u202Eexe.pdf  terminal",
         "invoice\\u202eexe.pdf  terminal"},
        {"every direction control by its code point", "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i",
         "a\\u202ab\\u202bc\\u202cd\\u202de\\u2066f\\u2067g\\u2068h\\u2069i"},
        {"direction marks, the Arabic one too", "\u200F\u05E9\u05DC\u05D5\u05DD\u200E \u061C",
         "\\u200f\u05E9\u05DC\u05D5\u05DD\\u200e \\u061c"},
        {"zero-width characters", "a\u200Bb\u200Cc\u200Dd\u2060e\uFEFF", "a\\u200bb\\u200cc\\u200dd\\u2060e\\ufeff"},
        {"their neighbours stay", "\u200A\u2010\u2029\u2065\u206A\u061B\uFEFE",
         "\u200A\u2010\u2029\u2065\u206A\u061B\uFEFE"},
        {"a lone lead byte at the end stays", "x\xc2", "x\xc2"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(c.text), c.shown);
        EXPECT_EQ(visible(visible(c.text)), c.shown) << "escaping twice changes nothing";
    }
}

TEST(TextVisible, AMessageKeepsItsLineBreaksOnly) {
    EXPECT_EQ(visible_lines("Mais de um acesso:\n  a\x1b]0;x\x07\n  b\r\n  \u202Ec\u200B"),
              "Mais de um acesso:\n  a\\x1b]0;x\\x07\n  b\\r\n  \\u202ec\\u200b");
    EXPECT_EQ(visible_lines(visible("a\nb")), "a\\nb") << "text escaped before stays as it was";
}

}  // namespace
}  // namespace ombrivale::text
