/*
 * Checks that text_change reports the one span where two strings differ: where they stop agreeing,
 * what before held there, and what after holds instead. A repeated letter typed, aa to aaa, is
 * expected at position 2, after the shared start. Where two characters outside the basic plane
 * share one UTF-16 half, the span is expected to take the whole pair at position 1, never half of
 * it.
 */
#include <gtest/gtest.h>

#include "model/accessible_text.h"

namespace ombrivale::desktop {
namespace {

TEST(AccessibleTextTest, AChangeIsTheOneSpanThatDiffers) {
    struct Case {
        const char* name;
        QString before;
        QString after;
        // Fields left out of a case's initializer stay empty, so a typed character expects nothing
        // removed.
        TextChange change;
    };
    const Case cases[] = {
        {"a character typed at the end", "ab", "abc", {.position = 2, .inserted = "c"}},
        {"the same letter typed again", "aa", "aaa", {.position = 2, .inserted = "a"}},
        {"the last character deleted", "abc", "ab", {.position = 2, .removed = "c"}},
        {"a character deleted inside", "abc", "ac", {.position = 1, .removed = "b"}},
        {"a selection typed over", "abcd", "aXd", {.position = 1, .removed = "bc", .inserted = "X"}},
        {"everything cleared", "abc", "", {.position = 0, .removed = "abc"}},
        {"a first character", "", "a", {.position = 0, .inserted = "a"}},
        {"a character of two halves sharing the first half",
         QString::fromUtf8("a\U0001F600"),
         QString::fromUtf8("a\U0001F603"),
         {.position = 1, .removed = QString::fromUtf8("\U0001F600"), .inserted = QString::fromUtf8("\U0001F603")}},
        {"a character of two halves sharing the second half",
         QString::fromUtf8("x\U00010000"),
         QString::fromUtf8("x\U00010400"),
         {.position = 1, .removed = QString::fromUtf8("\U00010000"), .inserted = QString::fromUtf8("\U00010400")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextChange change = text_change(c.before, c.after);
        EXPECT_EQ(change.position, c.change.position);
        // Compared as std::string, which gtest can print when a case fails.
        EXPECT_EQ(change.removed.toStdString(), c.change.removed.toStdString());
        EXPECT_EQ(change.inserted.toStdString(), c.change.inserted.toStdString());
    }
}

}  // namespace
}  // namespace ombrivale::desktop
