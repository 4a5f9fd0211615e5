#include "text/shown.h"

#include <gtest/gtest.h>

namespace ombrivale::text {
namespace {

TEST(TextShown, OneLineWithNoSayOverDirection) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text and accents stay", "Área de trabalho ★", "Área de trabalho ★"},
        {"an override cannot turn an extension around", "invoice\u202Eexe.pdf", "invoiceexe.pdf"},
        {"every explicit direction control goes", "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i",
         "abcdefghi"},
        {"right-to-left letters stay, the direction marks go", "\u200F\u05E9\u05DC\u05D5\u05DD\u200E",
         "\u05E9\u05DC\u05D5\u05DD"},
        {"what is drawn as nothing goes, as on the terminal",
         "a\u00ADb\u3164c\u200Bd\u2061e\uFFF9f\U000E0041g\U0001D173h", "abcdefgh"},
        {"joiners stay where they join, and go elsewhere",
         "\u0645\u06CC\u200C\u062E \U0001F468\u200D\U0001F469 a\u200Db\u200C",
         "\u0645\u06CC\u200C\u062E \U0001F468\u200D\U0001F469 ab"},
        {"line breaks and tabs become spaces, CR LF one", "a\r\nb\nc\rd\te\u2028f\u2029g\u0085h", "a b c d e f g h"},
        {"other controls go",
         std::string("a\x1b[2J\x07\x00\x7f"
                     "b\xc2\x9b",
                     11),
         "a[2Jb"},
        {"bytes that are not UTF-8 pass through", "x\xff\xc2", "x\xff\xc2"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(one_line(c.text), c.shown);
        EXPECT_EQ(isolated(c.text), "\u2068" + c.shown + "\u2069");
    }
}

}  // namespace
}  // namespace ombrivale::text
