/*
 * Tests the connect link codec. parse takes a text of the form prefix, workspace, slash, id and
 * returns both segments or nothing. build and append make the same text from two segments and
 * refuse any pair the parser would refuse, so every built link parses back to the pair that built
 * it.
 */
#include "deep_link/deep_link.h"

#include <gtest/gtest.h>

namespace ombrivale::deep_link {
namespace {

TEST(DeepLinkParse, SplitsWorkspaceAndIdAtTheFirstSlash) {
    EXPECT_EQ(parse("ombrivale://connect/acme/rdp-01"), (Link{"acme", "rdp-01"}));
    EXPECT_EQ(parse("ombrivale://connect/A_b-9/x"), (Link{"A_b-9", "x"}));
}

TEST(DeepLinkParse, RefusesAnythingButPrefixSegmentSlashSegment) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The prefix is compared case-sensitively and only at the very start, with no trimming. Both
    // segments must be non-empty, with exactly one slash between them. No character outside those
    // the accepted cases use (ASCII letters, digits, '_' and '-') is allowed, so a query or
    // fragment also fails.
    const Case cases[] = {
        {"other scheme", "https://connect/acme/rdp-01"},
        {"prefix in other letter case", "Ombrivale://connect/acme/rdp-01"},
        {"prefix alone", "ombrivale://connect/"},
        {"shorter than the prefix", "ombrivale://conn"},
        {"no second slash", "ombrivale://connect/acme"},
        {"empty workspace", "ombrivale://connect//x"},
        {"empty id", "ombrivale://connect/acme/"},
        {"id with a further slash", "ombrivale://connect/acme/rdp/01"},
        {"space", "ombrivale://connect/ac me/rdp-01"},
        {"dot", "ombrivale://connect/acme/rdp.01"},
        {"non-ASCII letter", "ombrivale://connect/a\xC3\xA7o/rdp-01"},
        {"query", "ombrivale://connect/acme/rdp-01?x=1"},
        {"fragment", "ombrivale://connect/acme/rdp-01#x"},
        {"trailing slash", "ombrivale://connect/acme/rdp-01/"},
        {"leading space", " ombrivale://connect/acme/rdp-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), std::nullopt);
    }
}

TEST(DeepLinkBuild, BuildsOnlyWhatParsesBack) {
    EXPECT_EQ(build("acme", "rdp-01"), "ombrivale://connect/acme/rdp-01");
    auto built = build("acme", "rdp-01");
    ASSERT_TRUE(built);
    EXPECT_EQ(parse(*built), (Link{"acme", "rdp-01"}));

    EXPECT_EQ(build("acme", ""), std::nullopt);
    EXPECT_EQ(build("acme", "rdp/01"), std::nullopt);
    EXPECT_EQ(build("", "rdp-01"), std::nullopt);
    EXPECT_EQ(build("acme", "srv.local"), std::nullopt);
}

TEST(DeepLinkBuild, AppendsOntoATextOrLeavesItAsItWas) {
    std::string out = "[";
    // A refused pair leaves the text exactly as it was. A successful one appends the link after
    // what was already there.
    EXPECT_FALSE(append(out, "acme", "rdp/01"));
    EXPECT_EQ(out, "[");
    EXPECT_TRUE(append(out, "acme", "rdp-01"));
    EXPECT_EQ(out, "[ombrivale://connect/acme/rdp-01");
}

}  // namespace
}  // namespace ombrivale::deep_link
