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
        {"characters next to the C1 range, accents and direction controls stay as UTF-8",
         "\xc2\xa0\xc3\x89\u202e\u200b", "\"\xc2\xa0\xc3\x89\u202e\u200b\""},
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

}  // namespace
}  // namespace ombrivale::cli
