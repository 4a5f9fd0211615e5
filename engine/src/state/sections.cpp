#include "state/sections.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "state/search.h"
#include "state/state.h"

namespace ombrivale::state {

namespace {

constexpr std::uint32_t none = UINT32_MAX;

// The positions of the items that match the search, in display order.
std::vector<std::uint32_t> shown_positions(const CatalogIndex& index, std::string_view search) {
    const std::string query = fold_accents(search);
    if (query.empty()) return index.by_name;
    std::vector<char> matched(index.by_name.size());
    for (std::size_t at = index.next_match(query, 0); at < matched.size(); at = index.next_match(query, at + 1))
        matched[at] = 1;
    std::vector<std::uint32_t> shown;
    for (const std::uint32_t at : index.by_name)
        if (matched[at]) shown.push_back(at);
    return shown;
}

// The shown items split by section rule, each list in display order.
struct Routed {
    std::vector<std::uint32_t> favorites;
    std::vector<std::uint32_t> others;
    // Per category id slot.
    std::vector<std::vector<std::uint32_t>> by_id;
    // Per group: its first shown item, whose category names the section; none when nothing of it is
    // shown.
    std::vector<std::uint32_t> first_of_group;
};

Routed route(const ItemList& list, const std::vector<std::uint32_t>& shown) {
    const CatalogIndex& index = list.index();
    Routed routed;
    routed.by_id.resize(index.id_slots);
    routed.first_of_group.assign(index.groups.size(), none);
    for (const std::uint32_t at : shown) {
        if (list.favorite(at)) routed.favorites.push_back(at);
        const std::uint32_t group = index.group_of[at];
        if (group == CatalogIndex::no_group) {
            routed.others.push_back(at);
            continue;
        }
        routed.by_id[index.groups[group].id_slot].push_back(at);
        if (routed.first_of_group[group] == none) routed.first_of_group[group] = at;
    }
    return routed;
}

std::string title_of(const Section& section, i18n::Language lang) {
    if (const auto* category = std::get_if<Section::Category>(&section.value)) return category->category.name;
    if (std::holds_alternative<Section::Favorites>(section.value)) return i18n::t(lang, "catalog.sections.favorites");
    return i18n::t(lang, "catalog.sections.others");
}

}  // namespace

std::string Section::key() const {
    if (const auto* category = std::get_if<Category>(&value)) return "category:" + category->category.id;
    return std::holds_alternative<Favorites>(value) ? "favorites" : "others";
}

bool ItemSelection::operator==(const ItemSelection& other) const {
    return std::ranges::equal(*this, other);
}

const std::string& workspace_label(const api::Workspace& workspace) {
    return workspace.name ? *workspace.name : workspace.alias;
}

// Categories are ordered by position, then id; of categories that follow one another with the same
// id (the service gave one id two positions), the first one is shown, with every item of that id.
std::vector<SectionView> State::sections() const {
    const ItemList& list = *items;
    const CatalogIndex& index = list.index();
    Routed routed = route(list, shown_positions(index, search));

    std::vector<SectionView> views;
    if (!routed.favorites.empty()) views.push_back({Section::Favorites{}, {}, false, {items, std::move(routed.favorites)}});
    std::uint32_t previous_slot = none;
    for (std::size_t group = 0; group < index.groups.size(); ++group) {
        const std::uint32_t first = routed.first_of_group[group];
        if (first == none) continue;
        const std::uint32_t slot = index.groups[group].id_slot;
        if (slot == previous_slot) continue;
        previous_slot = slot;
        views.push_back({Section::Category{*list[first]->access.category}, {}, false, {items, routed.by_id[slot]}});
    }
    if (!routed.others.empty()) views.push_back({Section::Others{}, {}, false, {items, std::move(routed.others)}});

    if (views.size() > 1) {
        const auto& collapsed = preferences.collapsed_sections;
        for (auto& view : views) {
            view.title = title_of(view.section, lang);
            view.collapsed = search.empty() && std::ranges::find(collapsed, view.section.key()) != collapsed.end();
        }
    }
    return views;
}

bool State::is_empty() const { return items->index().next_match(fold_accents(search), 0) == items->size(); }

}  // namespace ombrivale::state
