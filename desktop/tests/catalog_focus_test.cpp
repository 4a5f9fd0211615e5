#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presenters/catalog_focus.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;
using Sections = std::vector<interface::SectionSnapshot>;
using Move = CatalogMove;

std::vector<SharedItem> items(std::size_t count, const std::string& prefix) {
    std::vector<SharedItem> out;
    for (std::size_t at = 0; at < count; ++at) out.push_back(item(prefix + std::to_string(at)));
    return out;
}

CatalogSpot heading(std::size_t section) { return {.section = section, .item = std::nullopt}; }
CatalogSpot card(std::size_t section, std::size_t item) { return {.section = section, .item = item}; }

std::string named(const Sections& sections, const std::optional<CatalogSpot>& spot) {
    if (!spot) return "nothing";
    const auto& section = sections[spot->section];
    return spot->item ? std::string(section.items.id(*spot->item)) : "heading " + section.key;
}

// Two columns: favourites f0 f1 / f2, servers s0 s1 / s2 s3 / s4, a folded section, then o0.
Sections catalog() {
    return {section("favorites", "Favoritos", items(3, "f")), section("category:1", "Servidores", items(5, "s")),
            section("category:2", "Fechada", items(2, "c"), true), section("others", "Outros", items(1, "o"))};
}

TEST(CatalogFocus, TheKeysMoveWithinRowsAndAcrossRowsAndHeadings) {
    const Sections sections = catalog();
    const CatalogRows rows(sections, local_state::View::Grid, 2);
    struct Case {
        CatalogSpot from;
        Move move;
        const char* to;
    };
    const Case cases[] = {
        {card(0, 0), Move::Right, "f1"},
        {card(0, 1), Move::Right, "nothing"},
        {card(0, 1), Move::Left, "f0"},
        {card(0, 0), Move::Left, "nothing"},
        {heading(0), Move::Right, "nothing"},
        {heading(0), Move::Up, "nothing"},
        {card(0, 1), Move::Up, "heading favorites"},
        // To the same place of the row below, or its last card when it holds fewer.
        {card(0, 1), Move::Down, "f2"},
        {card(0, 2), Move::Down, "heading category:1"},
        {heading(1), Move::Down, "s0"},
        {card(1, 3), Move::Up, "s1"},
        {card(1, 3), Move::Down, "s4"},
        // A folded section is its heading alone.
        {card(1, 4), Move::Down, "heading category:2"},
        {heading(2), Move::Down, "heading others"},
        {heading(3), Move::Up, "heading category:2"},
        {card(3, 0), Move::Down, "nothing"},
        {card(1, 3), Move::Home, "heading favorites"},
        {card(0, 0), Move::End, "o0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(named(sections, c.from) + " " + std::to_string(static_cast<int>(c.move)));
        EXPECT_EQ(named(sections, moved(rows, c.from, c.move, 500)), c.to);
    }
}

// A page is the height of the list: Page Down goes to the row that far below, Page Up to the row
// that far above, at least one row, at most to either end.
TEST(CatalogFocus, PagesMoveByTheHeightOfTheList) {
    const Sections sections = {section("others", std::nullopt, items(20, "a"))};
    const CatalogRows rows(sections, local_state::View::List, 1);  // rows 64 points apart
    struct Case {
        const char* name;
        std::size_t from;
        Move move;
        double page;
        const char* to;
    };
    const Case cases[] = {
        {"a page of four rows", 0, Move::PageDown, 4 * 64, "a4"},
        {"a page ending inside a row", 2, Move::PageDown, 4 * 64 + 30, "a6"},
        {"a page shorter than a row", 2, Move::PageDown, 10, "a3"},
        {"to the last row", 17, Move::PageDown, 4 * 64, "a19"},
        {"nothing below the last", 19, Move::PageDown, 4 * 64, "nothing"},
        {"up a page", 10, Move::PageUp, 4 * 64, "a6"},
        {"up to the first row", 2, Move::PageUp, 4 * 64, "a0"},
        {"up, a page shorter than a row", 2, Move::PageUp, 10, "a1"},
        {"nothing above the first", 0, Move::PageUp, 4 * 64, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(named(sections, moved(rows, card(0, c.from), c.move, c.page)), c.to);
    }
}

// Every heading and card once, in the order shown: what a walk with Right, then Down and Left back
// to the start of the row, meets; and where each row begins, against adding up the rows' heights.
// At the sizes where rows break: no card, one, two, a row's width and one past it.
TEST(CatalogFocus, ArrowsAloneReachEveryCardAtTheSizesWhereRowsBreak) {
    for (const auto view : {local_state::View::Grid, local_state::View::List}) {
        for (const std::size_t size : {0u, 1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(std::to_string(size) + (view == local_state::View::Grid ? " grid" : " list"));
            const Sections sections = {section("favorites", "Favoritos", items(size, "f")),
                                       section("category:1", "Um", items(size + 1, "u")),
                                       section("category:2", "Dois", items(3, "d"), true),
                                       section("others", "Outros", items(size, "o"))};
            const CatalogRows rows(sections, view, 3);

            std::vector<std::string> shown;
            double top = 0;
            for (std::size_t row = 0; row < rows.size(); ++row) {
                const CatalogRow at = rows[row];
                if (at.kind == CatalogRow::Kind::Header) shown.push_back(named(sections, heading(at.section)));
                for (std::size_t place = 0; place < at.count; ++place)
                    shown.push_back(named(sections, card(at.section, at.first + place)));
                EXPECT_EQ(rows.top_of(row), top) << "row " << row;
                EXPECT_EQ(rows.row_at(top), row);
                EXPECT_EQ(rows.row_at(top + rows.height_of(row) - 0.5), row);
                top += rows.height_of(row);
            }

            std::vector<std::string> walked;
            std::optional<CatalogSpot> spot = first_spot(rows);
            if (spot) spot = moved(rows, *spot, Move::Home, 0);
            while (spot) {
                walked.push_back(named(sections, spot));
                if (auto right = moved(rows, *spot, Move::Right, 0)) {
                    spot = right;
                    continue;
                }
                spot = moved(rows, *spot, Move::Down, 0);
                while (spot)
                    if (auto left = moved(rows, *spot, Move::Left, 0))
                        spot = left;
                    else
                        break;
            }
            EXPECT_EQ(walked, shown);
            for (std::size_t row = 0; row < rows.size(); ++row)
                for (std::size_t column = 0; column < 4; ++column)
                    EXPECT_EQ(row_of(rows, spot_at(rows, row, column)), row);
        }
    }
}

// The keyboard's place follows the access from one snapshot to the next.
TEST(CatalogFocus, ThePlaceBelongsToTheAccessNotToTheRow) {
    const auto a = item("a"), b = item("b"), c = item("c"), x = item("x"), fresh = item("fresh");
    const auto favorite_b = favorited(b, true);
    const Sections with_favorite = {section("favorites", "Favoritos", {favorite_b, c}),
                                    section("category:1", "Servidores", {a, favorite_b, c})};
    const Sections plain = {section("category:1", "Servidores", {a, b, c})};
    struct Case {
        const char* name;
        Sections before;
        CatalogSpot spot;
        Sections now;
        const char* to;
        std::optional<CatalogSpot> at;
    };
    const Case cases[] = {
        {"the same card, with an access inserted above",
         plain,
         card(0, 1),
         {section("category:1", "Servidores", {fresh, a, b, c})},
         "b",
         card(0, 2)},
        {"taken out of the favourites: found in its category",
         with_favorite,
         card(0, 0),
         {section("favorites", "Favoritos", {c}), section("category:1", "Servidores", {a, b, c})},
         "b",
         card(1, 1)},
        {"the last favourite taken out: the favourites go, the access stays",
         {section("favorites", "Favoritos", {favorite_b}), section("category:1", "Servidores", {a, favorite_b, c})},
         card(0, 0),
         plain,
         "b",
         card(0, 1)},
        {"a refused favourite put back: the place stays on the access",
         {section("favorites", "Favoritos", {c}), section("category:1", "Servidores", {a, b, c})},
         card(1, 1),
         with_favorite,
         "b",
         card(1, 1)},
        {"removed from the catalog: the card that took its place",
         plain,
         card(0, 1),
         {section("category:1", "Servidores", {a, c})},
         "c",
         card(0, 1)},
        {"the last of its section removed: the one before",
         plain,
         card(0, 2),
         {section("category:1", "Servidores", {a, b})},
         "b",
         card(0, 1)},
        {"its section folded: the section's heading",
         {section("category:1", "Servidores", {a, b}), section("others", "Outros", {x})},
         card(0, 1),
         {section("category:1", "Servidores", {a, b}, true), section("others", "Outros", {x})},
         "heading category:1",
         heading(0)},
        {"a heading stays with its section",
         {section("category:1", "Servidores", {a}), section("others", "Outros", {x})},
         heading(1),
         {section("category:0", "Novos", {fresh}), section("category:1", "Servidores", {a}),
          section("others", "Outros", {x})},
         "heading others",
         heading(2)},
        {"its section gone: the place at the same row",
         {section("category:1", "Servidores", {a}), section("others", "Outros", {x})},
         card(1, 0),
         {section("category:1", "Servidores", {a, b, c}, true), section("category:2", "Outra", {fresh})},
         "fresh",
         card(1, 0)},
        {"nothing left", plain, card(0, 0), {}, "nothing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogRows before_rows(c.before, local_state::View::Grid, 2);
        const CatalogRows now_rows(c.now, local_state::View::Grid, 2);
        const ShownCatalog before{.sections = c.before,
                                  .rows = before_rows,
                                  .language = i18n::Language::Pt,
                                  .search = ""};
        const ShownCatalog now{.sections = c.now, .rows = now_rows, .language = i18n::Language::Pt, .search = ""};
        const auto spot = followed(before, c.spot, now);
        EXPECT_EQ(named(c.now, spot), c.to);
        EXPECT_EQ(spot, c.at);
    }
}

// Typed in the search field, a search starts at its first result, wherever the access went; the
// same search shown again follows the access.
TEST(CatalogFocus, ANewSearchStartsAtItsFirstResult) {
    const auto a = item("a"), b = item("b"), c = item("c"), fresh = item("fresh");
    const Sections before = {section("favorites", "Favoritos", {favorited(c, true)}),
                             section("category:1", "Servidores", {a, b, favorited(c, true)})};
    const Sections now = {section("favorites", "Favoritos", {favorited(c, true)}),
                          section("category:1", "Servidores", {fresh, a, b, favorited(c, true)})};
    const CatalogRows before_rows(before, local_state::View::Grid, 2);
    const CatalogRows now_rows(now, local_state::View::Grid, 2);
    const auto shown = [](const Sections& sections, const CatalogRows& rows, std::string_view search) {
        return ShownCatalog{.sections = sections, .rows = rows, .language = i18n::Language::Pt, .search = search};
    };
    EXPECT_EQ(followed(shown(before, before_rows, "a"), card(1, 1), shown(now, now_rows, "ab")), card(0, 0));
    EXPECT_EQ(followed(shown(before, before_rows, "ab"), card(1, 1), shown(now, now_rows, "")), card(0, 0));
    EXPECT_EQ(followed(shown(before, before_rows, "b"), card(1, 1), shown(now, now_rows, "b")), card(1, 2));
}

TEST(CatalogFocus, TheFirstCardOrElseTheFirstHeading) {
    const Sections folded = {section("category:1", "Um", items(2, "u"), true),
                             section("others", "Outros", items(1, "o"))};
    const Sections all_folded = {section("category:1", "Um", items(2, "u"), true),
                                 section("others", "Outros", items(1, "o"), true)};
    EXPECT_EQ(first_spot(CatalogRows(folded, local_state::View::Grid, 2)), card(1, 0));
    EXPECT_EQ(first_spot(CatalogRows(all_folded, local_state::View::Grid, 2)), heading(0));
    EXPECT_EQ(first_spot(CatalogRows({}, local_state::View::Grid, 2)), std::nullopt);
}

}  // namespace
}  // namespace ombrivale::desktop
