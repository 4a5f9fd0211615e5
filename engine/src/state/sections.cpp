#include "state/sections.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "state/search.h"
#include "state/state.h"
#include "variant/overloads.h"

namespace ombrivale::state {

namespace {

constexpr std::uint32_t none = UINT32_MAX;

using Positions = Shared<std::vector<std::uint32_t>>;

}  // namespace

// Which items each section shows, before titles and folding: a function of the catalog's index, its
// favourites and the search alone. The state keeps the last one worked out, so that a snapshot after
// a change that leaves all three alone (an icon, a bound credential) or only the favourites (a
// favourite) does not read the whole catalog again.
struct SectionRouting {
    // What it was worked out from, held so that their addresses cannot come back for other values.
    Shared<CatalogIndex> index;
    std::string search;
    Positions favorites_in;

    // Per position, whether the item matches the search; empty when the search is empty (all do).
    Shared<std::vector<char>> matched;
    std::size_t shown = 0;
    Positions favorites;
    // One per category section, in display order: its first shown item (whose category names the
    // section) and its items.
    std::vector<std::pair<std::uint32_t, Positions>> categories;
    Positions others;
};

namespace {

bool is_shown(const SectionRouting& routing, std::uint32_t at) {
    return routing.matched->empty() || (*routing.matched)[at] != 0;
}

// The items that match the search, split by category and into the rest, each in display order. Of
// categories that follow one another with the same id (the service gave one id two positions), the
// first one is shown, with every item of that id.
void route_catalog(SectionRouting& routing) {
    const CatalogIndex& index = *routing.index;
    const std::string query = fold_accents(routing.search);
    if (!query.empty()) {
        std::vector<char> matched(index.by_name.size());
        for (std::size_t at = index.next_match(query, 0); at < matched.size(); at = index.next_match(query, at + 1))
            matched[at] = 1;
        routing.matched = Shared<std::vector<char>>(std::move(matched));
    }
    std::vector<std::vector<std::uint32_t>> by_id(index.id_slots);
    std::vector<std::uint32_t> first_of_group(index.groups.size(), none);
    std::vector<std::uint32_t> others;
    for (const std::uint32_t at : index.by_name) {
        if (!is_shown(routing, at)) continue;
        ++routing.shown;
        const std::uint32_t group = index.group_of[at];
        if (group == CatalogIndex::no_group) {
            others.push_back(at);
            continue;
        }
        by_id[index.groups[group].id_slot].push_back(at);
        if (first_of_group[group] == none) first_of_group[group] = at;
    }
    // An id may come back after another category: its sections then share one list.
    std::vector<std::optional<Positions>> of_slot(index.id_slots);
    std::uint32_t previous_slot = none;
    for (std::size_t group = 0; group < index.groups.size(); ++group) {
        const std::uint32_t first = first_of_group[group];
        if (first == none) continue;
        const std::uint32_t slot = index.groups[group].id_slot;
        if (slot == previous_slot) continue;
        previous_slot = slot;
        if (!of_slot[slot]) of_slot[slot] = Positions(std::move(by_id[slot]));
        routing.categories.emplace_back(first, *of_slot[slot]);
    }
    routing.others = Positions(std::move(others));
}

void route_favorites(SectionRouting& routing) {
    std::vector<std::uint32_t> favorites;
    for (const std::uint32_t at : *routing.favorites_in)
        if (is_shown(routing, at)) favorites.push_back(at);
    routing.favorites = Positions(std::move(favorites));
}

std::string title_of(const Section& section, i18n::Language lang) {
    return std::visit(Overloads{
                          [&](const Section::Favorites&) { return i18n::t(lang, "catalog.sections.favorites"); },
                          [](const Section::Category& category) { return category.category.name; },
                          [&](const Section::Others&) { return i18n::t(lang, "catalog.sections.others"); },
                      },
                      section.value);
}

}  // namespace

std::string Section::key() const {
    return std::visit(Overloads{
                          [](const Favorites&) { return std::string("favorites"); },
                          [](const Category& category) { return "category:" + category.category.id; },
                          [](const Others&) { return std::string("others"); },
                      },
                      value);
}

bool ItemSelection::operator==(const ItemSelection& other) const { return std::ranges::equal(*this, other); }

const std::string& workspace_label(const api::Workspace& workspace) {
    return workspace.name ? *workspace.name : workspace.alias;
}

const SectionRouting& State::routing() const {
    const ItemList& list = *items;
    const auto& kept = sections_memo_.routing;
    const bool same_catalog = kept && kept->index.address() == list.shared_index().address() && kept->search == search;
    if (same_catalog && kept->favorites_in.address() == list.favorites().address()) return *kept;
    auto routing = std::make_shared<SectionRouting>();
    if (same_catalog) {
        *routing = *kept;
    } else {
        routing->index = list.shared_index();
        routing->search = search;
        route_catalog(*routing);
    }
    routing->favorites_in = list.favorites();
    route_favorites(*routing);
    sections_memo_.routing = std::move(routing);
    return *sections_memo_.routing;
}

std::vector<SectionView> State::sections() const {
    const SectionRouting& routed = routing();
    std::vector<SectionView> views;
    if (!routed.favorites->empty())
        views.push_back({.section = Section::Favorites{}, .items = ItemSelection(items, routed.favorites)});
    for (const auto& [first, positions] : routed.categories)
        views.push_back({.section = Section::Category{*(*items)[first]->access.category},
                         .items = ItemSelection(items, positions)});
    if (!routed.others->empty())
        views.push_back({.section = Section::Others{}, .items = ItemSelection(items, routed.others)});

    if (views.size() > 1) {
        const auto& collapsed = preferences.collapsed_sections;
        for (auto& view : views) {
            view.title = title_of(view.section, lang);
            view.collapsed = search.empty() && std::ranges::find(collapsed, view.section.key()) != collapsed.end();
        }
    }
    return views;
}

bool State::is_empty() const { return routing().shown == 0; }

}  // namespace ombrivale::state
