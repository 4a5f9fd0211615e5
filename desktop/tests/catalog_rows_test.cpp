#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "presenters/catalog_rows.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;
using Kind = CatalogRow::Kind;
using Change = ListChange::Kind;
using Sections = std::vector<interface::SectionSnapshot>;

std::vector<SharedItem> items(int count, const std::string& prefix) {
    std::vector<SharedItem> out;
    for (int at = 0; at < count; ++at) out.push_back(item(prefix + std::to_string(at)));
    return out;
}

std::vector<CatalogRow> all_rows(const CatalogRows& rows) {
    std::vector<CatalogRow> out;
    for (std::size_t at = 0; at < rows.size(); ++at) out.push_back(rows[at]);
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
    const Sections sections = {
        section("favorites", "Favoritos", items(5, "f")),
        section("category:7", "Servidores", items(3, "s"), true),
        section("others", "Outros", items(1, "o")),
    };
    struct Case {
        const char* name;
        local_state::View view;
        int columns;
        std::vector<CatalogRow> rows;
    };
    const Case cases[] = {
        {"grid of two columns",
         local_state::View::Grid,
         2,
         {{Kind::Header, 0, 0, 0, 0},
          {Kind::Cards, 0, 0, 2, 12},
          {Kind::Cards, 0, 2, 2, 16},
          {Kind::Cards, 0, 4, 1, 16},
          {Kind::Header, 1, 0, 0, 20},
          {Kind::Header, 2, 0, 0, 20},
          {Kind::Cards, 2, 0, 1, 12}}},
        {"list",
         local_state::View::List,
         4,
         {{Kind::Header, 0, 0, 0, 0},
          {Kind::Cards, 0, 0, 1, 12},
          {Kind::Cards, 0, 1, 1, 8},
          {Kind::Cards, 0, 2, 1, 8},
          {Kind::Cards, 0, 3, 1, 8},
          {Kind::Cards, 0, 4, 1, 8},
          {Kind::Header, 1, 0, 0, 20},
          {Kind::Header, 2, 0, 0, 20},
          {Kind::Cards, 2, 0, 1, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogRows rows(sections, c.view, c.columns);
        EXPECT_EQ(all_rows(rows), c.rows);
        EXPECT_EQ(rows.size(), c.rows.size());
    }
}

// A single section carries no title: no heading, and a collapsed flag cannot hide its cards. A
// section without accesses has no rows at all.
TEST(CatalogRows, AnUntitledSectionAlwaysShowsItsCards) {
    const Sections sections = {section("others", std::nullopt, items(3, "o"), true),
                               section("empty", std::nullopt, {})};
    EXPECT_EQ(all_rows(CatalogRows(sections, local_state::View::Grid, 2)),
              (std::vector<CatalogRow>{{Kind::Cards, 0, 0, 2, 0}, {Kind::Cards, 0, 2, 1, 16}}));
}

// What a row answers, the very accesses included (their texts in the language): two rows that read
// the same show the same. Every row answers its section's title, count and state, the rows of
// cards too.
std::vector<std::string> described(const ShownCatalog& shown) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < shown.rows.size(); ++at) {
        const CatalogRow row = shown.rows[at];
        const auto& section = shown.sections[row.section];
        std::string text = section.key + " gap " + std::to_string(static_cast<int>(row.top_gap)) + " " +
                           (section.title ? "\"" + *section.title + "\"" : "untitled") + " (" +
                           std::to_string(section.items.size()) + ")" + (section.collapsed ? " collapsed" : "");
        if (row.kind == Kind::Header) {
            text += " heading";
        } else {
            for (std::size_t card = row.first; card < row.first + row.count; ++card)
                text += " " + std::string(section.items.id(card)) + "@" +
                        std::to_string(reinterpret_cast<std::uintptr_t>(section.items.identity(card)));
            text += shown.language == i18n::Language::En ? " en" : " pt";
        }
        out.push_back(std::move(text));
    }
    return out;
}

// Applies the changes as a list view would and checks that they give the new rows, each removal
// and insertion no higher than the one before, every row that stayed and shows something else
// updated.
void expect_changes_turn(const ShownCatalog& before, const ShownCatalog& now, const std::vector<ListChange>& changes) {
    std::vector<std::string> live = described(before);
    const std::vector<std::string> wanted = described(now);
    std::vector<bool> came(live.size(), false);
    std::set<std::size_t> updated;
    std::size_t lowest = 0;
    bool updating = false;
    for (const ListChange& change : changes) {
        ASSERT_LE(change.first, change.last);
        switch (change.kind) {
            case Change::Remove:
            case Change::Insert:
                ASSERT_FALSE(updating) << "removals and insertions come before the updates";
                ASSERT_GE(change.first, lowest);
                lowest = change.first;
                if (change.kind == Change::Remove) {
                    ASSERT_LT(change.last, live.size());
                    live.erase(live.begin() + change.first, live.begin() + change.last + 1);
                    came.erase(came.begin() + change.first, came.begin() + change.last + 1);
                } else {
                    ASSERT_LT(change.last, wanted.size());
                    live.insert(live.begin() + change.first, wanted.begin() + change.first,
                                wanted.begin() + change.last + 1);
                    came.insert(came.begin() + change.first, change.last - change.first + 1, true);
                }
                break;
            case Change::Update:
                updating = true;
                for (std::size_t at = change.first; at <= change.last; ++at) updated.insert(at);
                break;
            case Change::Move: FAIL() << "the catalog moves no rows";
        }
    }
    ASSERT_EQ(live.size(), wanted.size());
    for (std::size_t at = 0; at < live.size(); ++at) {
        if (!came[at] && live[at] != wanted[at]) {
            EXPECT_TRUE(updated.contains(at)) << "row " << at << " shows " << wanted[at] << ", was " << live[at];
        }
    }
}

struct Shown {
    Sections sections;
    local_state::View view = local_state::View::Grid;
    int columns = 2;
    i18n::Language language = i18n::Language::Pt;
};

std::vector<ListChange> planned(const Shown& before, const Shown& now) {
    const CatalogRows old_rows(before.sections, before.view, before.columns);
    const CatalogRows new_rows(now.sections, now.view, now.columns);
    const ShownCatalog was{.sections = before.sections, .rows = old_rows, .language = before.language, .search = ""};
    const ShownCatalog is{.sections = now.sections, .rows = new_rows, .language = now.language, .search = ""};
    auto changes = plan_catalog_changes(was, is);
    expect_changes_turn(was, is, changes);
    return changes;
}

TEST(CatalogChanges, EveryChangeOfTheCatalogTurnsTheRowsShownIntoTheNewOnes) {
    const auto a = items(7, "a");
    const auto b = items(5, "b");
    const auto c = items(3, "c");
    const SharedItem b2 = favorited(b[2], true);
    const auto sections = [&](std::vector<SharedItem> first, std::vector<SharedItem> second, bool collapsed = false) {
        return Sections{section("favorites", "Favoritos", std::move(first)),
                        section("category:1", "Um", std::move(second), collapsed), section("others", "Outros", c)};
    };
    const Shown start{sections(a, b)};
    struct Case {
        const char* name;
        Shown before;
        Shown now;
    };
    const Case cases[] = {
        {"nothing changed", start, start},
        {"a search narrows", start, {sections({a[1], a[4]}, {b[0]})}},
        {"a search widens", {sections({a[1], a[4]}, {b[0]})}, start},
        {"a search that matches other accesses of the same number",
         start,
         {sections({a[0], a[1], a[2], a[3], a[4], a[6], a[5]}, b)}},
        {"an access changed", start, {sections(a, {b[0], b[1], b2, b[3], b[4]})}},
        {"a section collapses", start, {sections(a, b, true)}},
        {"a section goes", start, {Sections{section("favorites", "Favoritos", a), section("others", "Outros", c)}}},
        {"a section comes", {Sections{section("favorites", "Favoritos", a), section("others", "Outros", c)}}, start},
        {"the only section left loses its heading", start, {Sections{section("others", std::nullopt, c)}}},
        // Favouriting an access of an untitled catalog: the section keeps its accesses and gains
        // its heading.
        {"a section keeps its size and gains its heading",
         {Sections{section("others", std::nullopt, a)}},
         {Sections{section("favorites", "Favoritos", {a[3]}), section("others", "Outros", a)}}},
        {"a section keeps its size and its title changes",
         start,
         {Sections{section("favorites", "Favoritos", a), section("category:1", "Uno", b),
                   section("others", "Outros", c)}}},
        {"sections trade places",
         start,
         {Sections{section("others", "Outros", c), section("favorites", "Favoritos", a),
                   section("category:1", "Um", b)}}},
        {"another workspace", start, {Sections{section("others", std::nullopt, items(4, "x"))}}},
        {"the columns change", start, {sections(a, b), local_state::View::Grid, 3}},
        {"the layout changes", start, {sections(a, b), local_state::View::List, 2}},
        // One card a row either way: only the space between the rows tells the layouts apart.
        {"the layout changes in one column",
         {sections(a, b), local_state::View::Grid, 1},
         {sections(a, b), local_state::View::List, 1}},
        {"the language changes", start, {sections(a, b), local_state::View::Grid, 2, i18n::Language::En}},
        {"the first load", {{}}, start},
        {"signed out", start, {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        planned(c.before, c.now);
    }
}

// What a keystroke or an arriving icon costs the view: the section's own rows, nothing else.
TEST(CatalogChanges, RowsComeAndGoAtTheEndOfTheirSectionAndOnlyChangedRowsAreUpdated) {
    const auto a = items(7, "a");
    const auto b = items(5, "b");
    const SharedItem b2 = favorited(b[2], true);
    const auto shown = [](std::vector<SharedItem> first, std::vector<SharedItem> second) {
        return Shown{Sections{section("favorites", "Favoritos", std::move(first)),
                              section("others", "Outros", std::move(second))},
                     local_state::View::List, 1};
    };
    struct Case {
        const char* name;
        Shown before;
        Shown now;
        std::vector<ListChange> changes;
    };
    const Case cases[] = {
        {"nothing changed", shown(a, b), shown(a, b), {}},
        {"an icon arrived", shown(a, b), shown(a, {b[0], b[1], b2, b[3], b[4]}), {{Change::Update, 11, 11}}},
        {"a search narrows both sections",
         shown(a, b),
         shown({a[0], a[3]}, {b[4]}),
         {{Change::Remove, 3, 7}, {Change::Remove, 5, 8}, {Change::Update, 0, 4}}},
        {"a search widens a section", shown({a[0]}, b), shown(a, b), {{Change::Insert, 2, 7}, {Change::Update, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planned(c.before, c.now), c.changes);
    }
}

}  // namespace
}  // namespace ombrivale::desktop
