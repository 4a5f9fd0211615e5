#include <gtest/gtest.h>

#include <string>

#include "presenters/catalog_rows.h"
#include "presenters/search_outcome.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;

TEST(HeadingText, TheTitleOnOneLineAndIsolatedFromTheCountForScreenReaders) {
    struct Case {
        const char* name;
        std::string title;
        i18n::Language language;
        HeadingText text;
    };
    const Case cases[] = {
        {"a title", "Servidores", i18n::Language::Pt, {.title = "Servidores", .spoken = "\u2068Servidores\u2069 (2)"}},
        {"line breaks and direction controls of the service's",
         "Fin\nan\u202Eças",
         i18n::Language::Pt,
         {.title = "Fin anças", .spoken = "\u2068Fin anças\u2069 (2)"}},
        {"a blank title shows a placeholder",
         " ",
         i18n::Language::En,
         {.title = "(no name)", .spoken = "\u2068(no name)\u2069 (2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(heading_text(section("category:1", c.title, {item("a"), item("b")}), c.language), c.text);
    }
}

TEST(HeadingText, HeadingsFoldUnlessASearchIsTyped) {
    for (const auto& [search, fold] : {std::pair{"", true}, {"a", false}, {" ", false}}) {
        auto snapshot = ready({});
        snapshot.search = search;
        EXPECT_EQ(headings_fold(snapshot), fold) << '"' << search << '"';
    }
}

TEST(SearchOutcome, HowManyAccessesMatchEachCountedOnce) {
    const auto b = favorited(item("b"), true);
    const auto searched = [](std::vector<interface::SectionSnapshot> sections, std::string search) {
        auto snapshot = ready(std::move(sections));
        snapshot.search = std::move(search);
        return snapshot;
    };
    struct Case {
        const char* name;
        interface::Snapshot snapshot;
        std::optional<TextRef> outcome;
    };
    const Case cases[] = {
        {"no search", ready({section("others", std::nullopt, {item("a")})}), std::nullopt},
        {"nothing matches", searched({}, "zzz"), TextRef{"catalog.states.noMatch.title", {}}},
        {"spaces that match nothing", searched({}, "  "), TextRef{"catalog.states.noMatch.title", {}}},
        {"a favourite is one access though shown twice",
         searched({section("favorites", "Favoritos", {b}), section("category:1", "Servidores", {b})}, "b"),
         TextRef{"catalog.accessCountOne", {}}},
        {"many",
         searched({section("favorites", "Favoritos", {b}), section("category:1", "Servidores", {item("a"), b}),
                   section("others", "Outros", {item("c")})},
                  "a"),
         TextRef{"catalog.accessCount", {{"n", "3"}}}},
        {"while loading",
         [&] {
             auto snapshot = searched({}, "a");
             snapshot.status = interface::Status::loading {};
             return snapshot;
         }(),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search_outcome(c.snapshot), c.outcome);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
