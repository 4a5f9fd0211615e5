/*
 * Tests the views State derives for display: accent folding, catalog search, the item list's
 * index, grouping into sections, the user's initials and the workspace switcher lists. Builders
 * start from the shared signed-in state and replace its catalog, search text and collapsed keys.
 * shown() flattens state.sections() into plain Shown records, so each table compares whole
 * sections with ==. Rows run under SCOPED_TRACE, so a failure names the row. Only public accessors
 * and update are called, so the expectations hold however sections are computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "reducer_cases.h"
#include "state/search.h"
#include "state/sections.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// Starts from the shared access builder and overrides name, category and favourite flag; id and
// name are independent, so a test can give several accesses one name or one id.
api::Access named(std::string id, std::string name, std::optional<api::CategoryRef> category = std::nullopt,
                  bool favorite = false) {
    api::Access a = access(std::move(id));
    a.name = std::move(name);
    a.category = std::move(category);
    a.favorite = favorite;
    return a;
}

// Takes the access by value and returns the changed copy, so it can wrap named(...) inside an
// initializer list.
api::Access favorite(api::Access a) {
    a.favorite = true;
    return a;
}

// signed_in() supplies language, session and a ready status; the whole item list is replaced, and
// search and collapsed_sections are the two inputs that change what sections() shows.
State catalog(std::vector<api::Access> accesses, std::string search = "", std::vector<std::string> collapsed = {}) {
    State state = signed_in();
    state.items = items_of(accesses);
    state.search = std::move(search);
    state.preferences.collapsed_sections = std::move(collapsed);
    return state;
}

// A section as a test states it: key, title, collapsed, and its items' ids in order.
struct Shown {
    // The section's key() string, as the rows spell it: "favorites", "others" or "category:"
    // followed by the category id.
    std::string key;
    // nullopt where the row expects a section without a heading, for example when it is the only
    // section shown.
    std::optional<std::string> title;
    bool collapsed = false;
    std::vector<std::string> ids;

    // Defaulted ==, comparing key, title, collapsed flag and ids, which is what EXPECT_EQ on
    // vectors of Shown relies on.
    bool operator==(const Shown&) const = default;
};

// gtest finds PrintTo by argument-dependent lookup and prints a section like "others [-]: A a1",
// so a failing comparison shows readable sections rather than raw bytes.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.key << " [" << shown.title.value_or("-") << (shown.collapsed ? ", collapsed" : "") << "]:";
    for (const auto& id : shown.ids) *out << ' ' << id;
}

// Copies each SectionView's key, title, collapse flag and item ids, so tests compare content
// without depending on SectionView's own equality.
std::vector<Shown> shown(const State& state) {
    std::vector<Shown> sections;
    for (const SectionView& view : state.sections()) {
        Shown section{view.section.key(), view.title, view.collapsed, {}};
        for (const Item& item : view.items) section.ids.push_back(item.access.id);
        sections.push_back(std::move(section));
    }
    return sections;
}

// Rows expect full Unicode lower-casing first, where one letter may become two code points or grow
// longer, then accent removal for a fixed range of Latin letters; letters outside that range are
// only lower-cased, and bytes that are not UTF-8 are copied through while the letters around them
// still fold.
TEST(FoldAccents, LowerCasesFullyThenDropsThePortugueseAccents) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view folded;
    } cases[] = {
        {"upper-case accented letters", "ÁÇÉÍÑÓÚ", "aceinou"},
        {"every folded letter", "àáâãäçèéêëìíîïñòóôõöùúûü", "aaaaaceeeeiiiinooooouuuu"},
        {"Å is lower-cased, not folded", "Å", "å"},
        {"letters of the range that stay", "åæð÷øýÿ", "åæð÷øýÿ"},
        {"outside the range nothing is folded", "ŁōŞ", "łōş"},
        {"full mapping: one letter becomes two", "\u0130", "i\u0307"},
        {"full mapping: a final sigma", "ΟΔΟΣ ÁΣΑ", "οδος aσα"},
        {"a lower-case letter longer than its capital", "ȺȺȺ", "ⱥⱥⱥ"},
        {"bytes that are not UTF-8 stay, the letters around them fold", "\xFF\xC3Á\xC3",
         "\xFF\xC3"
         "a\xC3"},
        {"a name", "João Pessoa", "joao pessoa"},
        {"a long name", "SERVIDOR DE PRODUÇÃO Nº 1234 — SÃO PAULO", "servidor de producao nº 1234 — sao paulo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fold_accents(c.text), c.folded);
    }
}

// The query is folded the same way as the names, so "JOÃO", "João" and "joao" all find "João
// Pessoa". It is not trimmed: "rio " misses "Rio", and a single space matches only names
// containing a space.
TEST(Sections, SearchIgnoresCaseAndAccents) {
    const std::vector<api::Access> accesses{named("jp", "João Pessoa"), named("sp", "São Paulo"), named("rio", "Rio")};
    struct Case {
        const char* name;
        std::string search;
        std::vector<std::string> ids;
    } cases[] = {
        {"empty search: everything", "", {"jp", "rio", "sp"}},
        {"plain", "joao", {"jp"}},
        {"upper case", "JOAO", {"jp"}},
        {"with the accent", "João", {"jp"}},
        {"upper case with the accent", "JOÃO", {"jp"}},
        {"contiguous run anywhere in the name", "o pe", {"jp"}},
        {"one space: only names with a space", " ", {"jp", "sp"}},
        {"not trimmed", "rio ", {}},
        {"nothing matches", "zz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of these accesses has a category or the favourite flag, so all fall into the one
        // "others" section and the concatenated ids are in name order: João, Rio, São.
        const State state = catalog(accesses, c.search);
        std::vector<std::string> ids;
        for (const auto& section : shown(state)) ids.insert(ids.end(), section.ids.begin(), section.ids.end());
        EXPECT_EQ(ids, c.ids);
        // is_empty must agree with sections(): true exactly when the search leaves no item.
        EXPECT_EQ(state.is_empty(), c.ids.empty());
    }
}

// Names "ab", "", "cd", "bcd" and "dab" placed so that a match running from one name into the next
// would show up, for example "bc" across "ab" and "cd", or "bcd" across the empty name between
// them; only "bcd" itself may match.
TEST(Sections, AMatchLiesWithinOneName) {
    const std::vector<api::Access> accesses{named("1", "ab"), named("2", ""), named("3", "cd"), named("4", "bcd"),
                                            named("5", "dab")};
    struct Case {
        const char* name;
        std::string search;
        std::vector<std::string> ids;
    } cases[] = {
        {"not across the end of a name", "bc", {"4"}},
        {"not across an empty name", "bcd", {"4"}},
        {"at the start, the middle and the end", "b", {"1", "4", "5"}},
        {"the last name's end", "ab", {"1", "5"}},
        {"longer than any name", "abcdab", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        for (const auto& section : shown(catalog(accesses, c.search)))
            ids.insert(ids.end(), section.ids.begin(), section.ids.end());
        // Sorted so each row states which ids match, not the order they are shown in.
        std::ranges::sort(ids);
        EXPECT_EQ(ids, c.ids);
    }
}

// Replacing an item keeps the list's index and flags right, also when the new item is not what the
// index was made from.
TEST(ItemList, ReplacingAnItemKeepsTheIndexRight) {
    // Id "1" sits at positions 0 and 2; position_of returns the first, and an absent id such as
    // "9" yields the list size, 3.
    const ItemList first = items_of({named("1", "alfa"), named("2", "beta"), named("1", "gama")}).get();
    EXPECT_EQ(first.position_of("1"), 0U);
    EXPECT_EQ(first.position_of("2"), 1U);
    EXPECT_EQ(first.position_of("9"), 3U);

    ItemList changed = first;
    // Same id and name, now favourite: favourites becomes {1} while the folded names stay equal to
    // first's.
    changed.replace(1, Shared<Item>(Item{.access = favorite(named("2", "beta")), .icon = std::nullopt}));
    EXPECT_EQ(*changed.favorites(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(first.favorites()->empty());
    EXPECT_EQ(changed.index().folded_names, first.index().folded_names);

    // A new id and name at position 0: "7" is found at 0 and "1" only at 2; "omega" matches the
    // folded "ômega" at 0, while "alfa" no longer exists, so next_match returns the size, 3.
    // Favourites are still {1}.
    changed.replace(0, Shared<Item>(Item{.access = named("7", "ômega"), .icon = std::nullopt}));
    EXPECT_EQ(changed.position_of("7"), 0U);
    EXPECT_EQ(changed.position_of("1"), 2U);
    EXPECT_EQ(changed.index().next_match("omega", 0), 0U);
    EXPECT_EQ(changed.index().next_match("alfa", 0), 3U);
    EXPECT_EQ(*changed.favorites(), std::vector<std::uint32_t>{1});
}

// The display order is the names' byte order, equal names in catalog order, whatever the names share
// at their start.
TEST(ItemList, SortsNamesAsBytes) {
    using namespace std::string_literals;
    // Empty names, embedded NULs, shared prefixes, long names differing in length or in the last
    // byte, and non-ASCII bytes, so the index cannot rely on a fixed-length prefix or on C-string
    // comparison.
    const std::vector<std::string> names{
        "",
        "Servidor Produção 10",
        "Servidor Produção 9",
        "Servidor Produção 10",
        "Servidor Produção 1",
        "Servidor\0\0"s,
        "Servidor ",
        "Servidor\0"s,
        "Servidor",
        "Servidor Produção",
        std::string(40, 'a'),
        std::string(40, 'a') + "b",
        std::string(39, 'a'),
        std::string(40, 'a'),
        "\xFF",
        "é",
        "e",
        "",
    };
    std::vector<api::Access> accesses;
    for (std::size_t at = 0; at < names.size(); ++at) accesses.push_back(named(std::to_string(at), names[at]));
    std::vector<std::uint32_t> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0U);
    // Positions 0..n-1 stable-sorted by std::string comparison; the two empty names, at 0 and 17,
    // come first in that order.
    std::ranges::stable_sort(expected, {}, [&](std::uint32_t at) -> const std::string& { return names[at]; });

    const Items items = items_of(accesses);
    // by_name lists positions in that order and rank_of is its inverse: rank_of[by_name[r]] == r
    // for every rank r.
    EXPECT_EQ(items->index().by_name, expected);
    for (std::uint32_t rank = 0; rank < expected.size(); ++rank)
        EXPECT_EQ(items->index().rank_of[expected[rank]], rank);
}

// Rows expect favourites first, then categories by position with ties by id, then others; titles
// only when more than one section is shown; collapse only with an empty search and a listed key; a
// favourite also listed under its category or others. In the last two rows fin appears at
// positions 1 and 3: with nothing between them (ops at 5) they merge into one section titled
// "Finanças"; with ops at 2 between, fin is shown twice, the second titled "Finanças (antigo)".
TEST(Sections, GroupingOrderTitlesAndCollapse) {
    const api::CategoryRef ops{"ops", "Operações", 2};
    const api::CategoryRef ops_late{"ops", "Operações", 5};
    const api::CategoryRef fin{"fin", "Finanças", 1};
    const api::CategoryRef fin_moved{"fin", "Finanças (antigo)", 3};
    const api::CategoryRef dev{"dev", "Desenvolvimento", 1};
    const api::CategoryRef c42{"42", "Quarenta e dois", 0};
    // Titles come from the Portuguese translations of signed_in(), so rows compare against
    // translated strings rather than literals.
    const std::string favorites = pt("catalog.sections.favorites");
    const std::string others = pt("catalog.sections.others");
    struct Case {
        const char* name;
        State state;
        std::vector<Shown> sections;
    } cases[] = {
        {"names sort as bytes: upper case first, equal names keep the catalog order",
         catalog({named("b", "beta"), named("A", "Alpha"), named("a1", "alpha"), named("a2", "alpha"),
                  named("ae", "ébano"), named("z", "zeta")}),
         {{"others", std::nullopt, false, {"A", "a1", "a2", "b", "z", "ae"}}}},
        {"a lone section has no title and is never collapsed",
         catalog({named("x", "x")}, "", {"others"}),
         {{"others", std::nullopt, false, {"x"}}}},
        {"a lone category section has no title either",
         catalog({named("x", "x", c42)}),
         {{"category:42", std::nullopt, false, {"x"}}}},
        {"favourites first, then others; both titled",
         catalog({named("o", "o"), favorite(named("f", "f"))}),
         {{"favorites", favorites, false, {"f"}}, {"others", others, false, {"f", "o"}}}},
        {"a collapsed key collapses its section while the search is empty",
         catalog({named("o", "o"), favorite(named("f", "f"))}, "", {"favorites"}),
         {{"favorites", favorites, true, {"f"}}, {"others", others, false, {"f", "o"}}}},
        {"no section is collapsed while a search is typed",
         catalog({named("o", "o x"), favorite(named("f", "f x"))}, "x", {"favorites", "others"}),
         {{"favorites", favorites, false, {"f"}}, {"others", others, false, {"f", "o"}}}},
        {"categories by position, ties by id, titled with their names",
         catalog({named("1", "um", ops), named("2", "dois", fin), named("3", "três", dev), named("4", "quatro")}),
         {{"category:dev", "Desenvolvimento", false, {"3"}},
          {"category:fin", "Finanças", false, {"2"}},
          {"category:ops", "Operações", false, {"1"}},
          {"others", others, false, {"4"}}}},
        {"a favourite is listed under its category too",
         catalog({favorite(named("1", "um", ops)), named("2", "dois", ops)}),
         {{"favorites", favorites, false, {"1"}}, {"category:ops", "Operações", false, {"2", "1"}}}},
        {"a search leaves out the sections it empties",
         catalog({named("1", "um", ops), named("2", "dois", fin), favorite(named("3", "três"))}, "dois"),
         {{"category:fin", std::nullopt, false, {"2"}}}},
        {"one id at two positions in a row: one section with every item of that id",
         catalog({named("1", "b", fin_moved), named("2", "a", fin), named("3", "c", ops_late)}),
         {{"category:fin", "Finanças", false, {"2", "1"}}, {"category:ops", "Operações", false, {"3"}}}},
        {"one id at two positions with another between: both shown with every item of that id",
         catalog({named("1", "b", fin_moved), named("2", "a", fin), named("3", "c", ops)}),
         {{"category:fin", "Finanças", false, {"2", "1"}},
          {"category:ops", "Operações", false, {"3"}},
          {"category:fin", "Finanças (antigo)", false, {"2", "1"}}}},
    };
    // Each row also checks is_empty against whether any section is expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.state), c.sections);
        EXPECT_EQ(c.state.is_empty(), c.sections.empty());
    }
}

// sections() hands out values: before is taken, then ToggleFavorite and SearchChanged go through
// update. "B" folds to "b", so only item 1 stays, shown under favourites and again under others.
TEST(Sections, FollowTheReducerAndLeaveWhatWasHandedOutAlone) {
    State state = catalog({named("1", "b"), named("2", "a")});
    const std::vector<SectionView> before = state.sections();

    update(state, Action::ToggleFavorite{.id = "1"});
    update(state, Action::SearchChanged{.query = "B"});
    const std::vector<Shown> now{{"favorites", pt("catalog.sections.favorites"), false, {"1"}},
                                 {"others", pt("catalog.sections.others"), false, {"1"}}};
    EXPECT_EQ(shown(state), now);

    // before still holds both items, and its second item ("b", id 1, since "a" sorts first) is not
    // a favourite: views handed out earlier do not change with later updates.
    ASSERT_EQ(before.size(), 1U);
    ASSERT_EQ(before[0].items.size(), 2U);
    EXPECT_FALSE(before[0].items[1].access.favorite);
}

// Rows expect the first letters of the first and last words, split on Unicode white space
// including no-break and ideographic spaces, upper-cased with full mapping so "ß" gives "SS";
// without any word, the e-mail's first character; with both empty, an empty string.
TEST(DerivedLists, Initials) {
    struct Case {
        const char* name;
        api::User user;
        std::string initials;
    } cases[] = {
        {"first and last of three words", {"ana maria silva", "a@x"}, "AS"},
        {"one word", {"ana", "a@x"}, "A"},
        {"runs of Unicode white space", {"\u00A0 élan \t\u3000 vital ", "a@x"}, "ÉV"},
        {"upper case may grow", {"ßa", "a@x"}, "SS"},
        {"no word in the name: the e-mail's first character", {" \t", "zé@example.com"}, "Z"},
        {"nothing at all", {"", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State state;
        state.user = c.user;
        EXPECT_EQ(state.initials(), c.initials);
    }
}

// The switcher lists return pointers into state.workspaces; mapping them to aliases lets rows
// compare plain strings.
std::vector<std::string> aliases(const std::vector<const api::Workspace*>& workspaces) {
    std::vector<std::string> out;
    for (const auto* workspace : workspaces) out.push_back(workspace->alias);
    return out;
}

// The second field is the optional name; rows treat nullopt, where the alias becomes the label,
// differently from an empty name.
api::Workspace labelled(std::string alias, std::optional<std::string> name) {
    return api::Workspace{std::move(alias), std::move(name), true};
}

// Rows expect recent aliases in stored order, skipping any not in workspaces, at most three, and
// nothing while the query has a non-white-space character; nullopt and a query of only white
// space, U+00A0 included, both count as no query.
TEST(DerivedLists, SwitcherRecent) {
    struct Case {
        const char* name;
        std::optional<std::string> query;
        std::vector<std::string> recent;
        std::vector<std::string> shown;
    } cases[] = {
        {"recent order, workspaces no longer listed skipped", "", {"c", "gone", "a"}, {"c", "a"}},
        {"at most three", std::nullopt, {"d", "c", "b", "a"}, {"d", "c", "b"}},
        {"a query of white space is no query", " \u00A0", {"b"}, {"b"}},
        {"nothing while a query is typed", " x ", {"b"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State state;
        state.workspaces = {workspace("a"), workspace("b"), workspace("c"), workspace("d")};
        state.recent = c.recent;
        state.workspace_query = c.query;
        EXPECT_EQ(aliases(state.switch_recent()), c.shown);
    }
}

// The label is the name when present, even if empty, otherwise the alias. Rows expect results
// sorted by folded label with equal keys in list order; the query is trimmed and lower-cased but
// keeps accents, so "ÉQUIPE" finds only "équipe" and "EQUIPE" only "Equipe"; a workspace also
// matches through its alias.
TEST(DerivedLists, SwitcherResults) {
    const std::vector<api::Workspace> workspaces{labelled("zeta", "Zeta"),        labelled("eq", "équipe"),
                                                 labelled("alpha", std::nullopt), labelled("fin-x", "Financeiro"),
                                                 labelled("blank", ""),           labelled("eq2", "Equipe")};
    struct Case {
        const char* name;
        std::optional<std::string> query;
        std::vector<std::string> shown;
    } cases[] = {
        {"switcher closed: all, by folded label; equal keys keep their order",
         std::nullopt,
         {"blank", "alpha", "eq", "eq2", "fin-x", "zeta"}},
        {"upper-case accented query", "ÉQUIPE", {"eq"}},
        {"query trimmed and lower-cased", "  EQUIPE ", {"eq2"}},
        {"the alias when the label does not match", "fin-", {"fin-x"}},
        {"the alias is the label of a workspace without a name", "alp", {"alpha"}},
        {"an empty name is a label of its own", "bla", {"blank"}},
        {"every match, by folded label", "q", {"eq", "eq2"}},
        {"nothing matches", "xyz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State state;
        state.workspaces = workspaces;
        state.workspace_query = c.query;
        EXPECT_EQ(aliases(state.switch_results()), c.shown);
    }
}

}  // namespace
}  // namespace ombrivale::state
