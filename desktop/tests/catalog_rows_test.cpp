#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presenters/catalog_rows.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;
using Kind = CatalogRow::Kind;

std::vector<SharedItem> items(int count, const std::string& prefix) {
    std::vector<SharedItem> out;
    for (int at = 0; at < count; ++at) out.push_back(item(prefix + std::to_string(at)));
    return out;
}

TEST(GridColumns, AsManyColumnsOfTheMinimumWidthAsFit) {
    struct Case {
        double width;
        int columns;
    };
    // The list's padding (20 each side) and a 16-point gap between columns.
    const Case cases[] = {{0, 1}, {259, 1}, {260 + 16 + 220, 2}, {260 + 16 + 220 - 1, 1}, {1024, 4}, {-5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(grid_columns(c.width), c.columns);
    }
}

TEST(CatalogRows, HeadingsCardRowsAndTheSpaceBetweenThem) {
    const std::vector<interface::SectionSnapshot> sections = {
        section("favorites", "Favoritos", items(5, "f")),
        section("category:7", "Servidores", items(3, "s"), true),
        section("others", "Outros", items(1, "o")),
    };
    struct Case {
        const char* name;
        state::View view;
        int columns;
        std::vector<CatalogRow> rows;
    };
    const Case cases[] = {
        {"grid of two columns",
         state::View::Grid,
         2,
         {{Kind::Header, 0, 0, 0, 0, 0},
          {Kind::Cards, 0, 0, 2, 0, 12},
          {Kind::Cards, 0, 2, 2, 1, 16},
          {Kind::Cards, 0, 4, 1, 2, 16},
          {Kind::Header, 1, 0, 0, 0, 20},
          {Kind::Header, 2, 0, 0, 0, 20},
          {Kind::Cards, 2, 0, 1, 0, 12}}},
        {"list",
         state::View::List,
         4,
         {{Kind::Header, 0, 0, 0, 0, 0},
          {Kind::Cards, 0, 0, 1, 0, 12},
          {Kind::Cards, 0, 1, 1, 1, 8},
          {Kind::Cards, 0, 2, 1, 2, 8},
          {Kind::Cards, 0, 3, 1, 3, 8},
          {Kind::Cards, 0, 4, 1, 4, 8},
          {Kind::Header, 1, 0, 0, 0, 20},
          {Kind::Header, 2, 0, 0, 0, 20},
          {Kind::Cards, 2, 0, 1, 0, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(catalog_rows(sections, c.view, c.columns), c.rows);
    }
}

// A single section carries no title: no heading, and a collapsed flag cannot hide its cards.
TEST(CatalogRows, AnUntitledSectionAlwaysShowsItsCards) {
    const std::vector<interface::SectionSnapshot> sections = {section("others", std::nullopt, items(3, "o"), true)};
    EXPECT_EQ(catalog_rows(sections, state::View::Grid, 2),
              (std::vector<CatalogRow>{{Kind::Cards, 0, 0, 2, 0, 0}, {Kind::Cards, 0, 2, 1, 1, 16}}));
}

TEST(CatalogRows, ListRowsAreKeyedByAccessAndGridRowsByPlace) {
    const std::vector<interface::SectionSnapshot> sections = {section("favorites", "Favoritos", items(3, "f"))};
    const auto list = catalog_rows(sections, state::View::List, 1);
    EXPECT_EQ(catalog_row_key(sections, list[0], state::View::List), (RowKey{"favorites", "", 0}));
    EXPECT_EQ(catalog_row_key(sections, list[2], state::View::List), (RowKey{"favorites", "f1", 1}));
    const auto grid = catalog_rows(sections, state::View::Grid, 2);
    EXPECT_EQ(catalog_row_key(sections, grid[2], state::View::Grid), (RowKey{"favorites", "", 3}));
}

TEST(CatalogRows, ARowIsTheSameWhileItsAccessesAndHeadingAre) {
    const SharedItem a = item("a");
    const SharedItem b = item("b");
    const std::vector<interface::SectionSnapshot> before = {section("others", "Outros", {a, b})};
    struct Case {
        const char* name;
        std::vector<interface::SectionSnapshot> after;
        bool header_same;
        bool cards_same;
    };
    const Case cases[] = {
        {"nothing changed", {section("others", "Outros", {a, b})}, true, true},
        {"an access changed", {section("others", "Outros", {a, favorited(b, true)})}, true, false},
        {"the heading was translated", {section("others", "Others", {a, b})}, false, true},
        {"the section collapsed", {section("others", "Outros", {a, b}, true)}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto old_rows = catalog_rows(before, state::View::Grid, 2);
        const auto new_rows = catalog_rows(c.after, state::View::Grid, 2);
        EXPECT_EQ(same_catalog_row(before, old_rows[0], c.after, new_rows[0]), c.header_same);
        if (new_rows.size() > 1) {
            EXPECT_EQ(same_catalog_row(before, old_rows[1], c.after, new_rows[1]), c.cards_same);
        }
    }
}

}  // namespace
}  // namespace ombrivale::desktop
