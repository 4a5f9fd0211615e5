#include <gtest/gtest.h>

#include "text/utf8.h"

namespace ombrivale::text {
namespace {

TEST(Utf8Test, ValidityAndLossyReplacement) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool valid;
        std::string_view lossy;
    } cases[] = {
        {"ascii", "abc", true, "abc"},
        {"accented", "ação", true, "ação"},
        {"four-byte", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"lone continuation", "a\x80z", false, "a\xEF\xBF\xBDz"},
        {"overlong slash", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"truncated at the end", "ok\xE2\x82", false, "ok\xEF\xBF\xBD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_utf8(c.bytes), c.valid);
        EXPECT_EQ(lossy_utf8(c.bytes), c.lossy);
    }
}

}  // namespace
}  // namespace ombrivale::text
