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
        {"the soft hyphen and the grapheme joiner", "a\u00ADb\u034Fc", "a\\u00adb\\u034fc"},
        {"the Hangul fillers, the Khmer and Mongolian ones", "\u115F\u1160\u3164\uFFA0\u17B4\u180E",
         "\\u115f\\u1160\\u3164\\uffa0\\u17b4\\u180e"},
        {"line and paragraph separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
        {"invisible operators and deprecated format controls", "\u2061\u2064\u206A\u206F",
         "\\u2061\\u2064\\u206a\\u206f"},
        {"interlinear annotation", "\uFFF9a\uFFFAb\uFFFB", "\\ufff9a\\ufffab\\ufffb"},
        {"beyond the first plane by eight digits: tags, a musical format, a shorthand one",
         "\U000E0001\U000E0041\U000E007F\U0001D173\U0001BCA0",
         "\\U000e0001\\U000e0041\\U000e007f\\U0001d173\\U0001bca0"},
        {"a variation selector on a letter", "a\uFE0F\uFE00", "a\\ufe0f\\ufe00"},
        {"their neighbours stay", "\u200A\u2010\u2070\u061B\uFEFE\u00AC\U0001F600",
         "\u200A\u2010\u2070\u061B\uFEFE\u00AC\U0001F600"},
        {"a lone lead byte at the end stays", "x\xc2", "x\xc2"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visible(c.text), c.shown);
        EXPECT_EQ(visible(visible(c.text)), c.shown) << "escaping twice changes nothing";
    }
}

// A joiner stays where it changes how its neighbours are drawn, and is escaped where nothing shows
// it: "a\u200Db" looks like "ab".
TEST(TextVisible, JoinersStayOnlyWhereTheyJoin) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"a non-joiner between two Persian letters", "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
        {"the same with marks on either side", "\u06CC\u064E\u200C\u064E\u062E", "\u06CC\u064E\u200C\u064E\u062E"},
        {"a non-joiner after a letter that joins nothing after it", "\u062F\u200C\u062E", "\u062F\\u200c\u062E"},
        {"a non-joiner at the end of a name", "\u0645\u06CC\u200C", "\u0645\u06CC\\u200c"},
        {"joiners after a Devanagari virama", "\u0915\u094D\u200C\u0937 \u0915\u094D\u200D\u0937",
         "\u0915\u094D\u200C\u0937 \u0915\u094D\u200D\u0937"},
        {"joiners between Latin letters", "a\u200Cb a\u200Db", "a\\u200cb a\\u200db"},
        {"a family of emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"an emoji with its skin tone, and one with its presentation selector",
         "\U0001F469\U0001F3FD\u200D\U0001F4BB \U0001F3F3\uFE0F\u200D\U0001F308",
         "\U0001F469\U0001F3FD\u200D\U0001F4BB \U0001F3F3\uFE0F\u200D\U0001F308"},
        {"a joiner after an emoji but before no pictograph", "\U0001F468\u200Da \U0001F468\u200D",
         "\U0001F468\\u200da \U0001F468\\u200d"},
        {"a joiner whose emoji ends in an unseen character", "\U0001F468\u00AD\u200D\U0001F469",
         "\U0001F468\\u00ad\\u200d\U0001F469"},
        {"presentation selectors on a pictograph, not on a letter", "\u2764\uFE0F \u2764\uFE0E a\uFE0E",
         "\u2764\uFE0F \u2764\uFE0E a\\ufe0e"},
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
