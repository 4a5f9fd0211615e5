#include "app/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ombrivale::cli {
namespace {

TEST(JsonText, EveryControlCharacterIsEscapedAndTheTextReadsBackTheSame) {
    struct Case {
        const char* name;
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"JSON's own escapes", "\"a\\b\"\n\x01", R"("\"a\\b\"\n\u0001")"},
        {"DEL",
         "a\x7f"
         "b",
         R"("a\u007fb")"},
        {"C1 controls, the terminal's CSI among them, next to JSON's escapes",
         "\xc2\x80\"\xc2\x9b"
         "2J\\\xc2\x9f",
         R"("\u0080\"\u009b2J\\\u009f")"},
        {"characters next to the C1 range and accents stay as UTF-8", "\xc2\xa0\xc3\x89", "\"\xc2\xa0\xc3\x89\""},
        {"direction and format controls and what is drawn as nothing", "a\u202eb\u200bc\u00add\u2028e",
         R"("a\u202eb\u200bc\u00add\u2028e")"},
        {"a tag character as a surrogate pair", "\U000E0041", R"("\udb40\udc41")"},
        {"joiners that join stay as UTF-8", "\U0001F468\u200D\U0001F469 a\u200Db",
         "\"\U0001F468\u200D\U0001F469 a\\u200db\""},
        {"empty", "", R"("")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.json);
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), c.text);
    }
}

// A JSON reader could not get such bytes back anyway, and a terminal might take one for a command.
TEST(JsonText, BytesThatAreNotUtf8BecomeTheReplacementCharacter) {
    std::string out;
    append_json_string(out, "a\xff\xc2\x9b\xc2");
    EXPECT_EQ(out, "\"a\uFFFD\\u009b\uFFFD\"");
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), "a\uFFFD\u009b\uFFFD");
}

}  // namespace
}  // namespace ombrivale::cli
