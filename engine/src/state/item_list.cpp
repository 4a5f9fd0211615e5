#include "state/item_list.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <utility>

#include "state/search.h"

namespace ombrivale::state {

namespace {

// Distinct (position, id) pairs in display order, and per item its pair's group.
void index_categories(const std::vector<Shared<Item>>& items, CatalogIndex& index) {
    std::map<std::pair<std::int64_t, std::string_view>, std::uint32_t> groups;
    for (const auto& item : items) {
        if (const auto& category = item->access.category) groups.try_emplace({category->position, category->id}, 0);
    }
    std::map<std::string_view, std::uint32_t> id_slots;
    for (auto& [key, group] : groups) {
        group = static_cast<std::uint32_t>(index.groups.size());
        const auto [slot, added] = id_slots.try_emplace(key.second, static_cast<std::uint32_t>(id_slots.size()));
        index.groups.push_back({key.first, std::string(key.second), slot->second});
    }
    index.id_slots = static_cast<std::uint32_t>(id_slots.size());
    index.group_of.reserve(items.size());
    for (const auto& item : items) {
        const auto& category = item->access.category;
        index.group_of.push_back(category ? groups.at({category->position, category->id}) : CatalogIndex::no_group);
    }
}

}  // namespace

CatalogIndex CatalogIndex::of(const std::vector<Shared<Item>>& items) {
    CatalogIndex index;
    index.folded_end.reserve(items.size());
    for (const auto& item : items) {
        index.folded_names += fold_accents(item->access.name);
        index.folded_end.push_back(index.folded_names.size());
    }
    index.by_name.resize(items.size());
    std::iota(index.by_name.begin(), index.by_name.end(), 0U);
    std::ranges::stable_sort(index.by_name, {}, [&](std::uint32_t at) -> const std::string& { return items[at]->access.name; });
    index_categories(items, index);
    return index;
}

}  // namespace ombrivale::state
