#include "state/item_list.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <utility>

#include "state/search.h"

namespace ombrivale::state {

namespace {

// Distinct (position, id) pairs in display order, and per item its pair's group.
void index_categories(const PersistentVector<Shared<Item>>& items, CatalogIndex& index) {
    std::map<std::pair<std::int64_t, std::string_view>, std::uint32_t> groups;
    for (std::size_t at = 0; at < items.size(); ++at) {
        if (const auto& category = items[at]->access.category) groups.try_emplace({category->position, category->id}, 0);
    }
    std::map<std::string_view, std::uint32_t> id_slots;
    for (auto& [key, group] : groups) {
        group = static_cast<std::uint32_t>(index.groups.size());
        const auto [slot, added] = id_slots.try_emplace(key.second, static_cast<std::uint32_t>(id_slots.size()));
        index.groups.push_back({key.first, std::string(key.second), slot->second});
    }
    index.id_slots = static_cast<std::uint32_t>(id_slots.size());
    index.group_of.reserve(items.size());
    for (std::size_t at = 0; at < items.size(); ++at) {
        const auto& category = items[at]->access.category;
        index.group_of.push_back(category ? groups.at({category->position, category->id}) : CatalogIndex::no_group);
    }
}

std::size_t id_hash(std::string_view id) { return std::hash<std::string_view>{}(id); }

bool same_indexed_fields(const api::Access& a, const api::Access& b) {
    return a.id == b.id && a.name == b.name && a.category == b.category;
}

// The favourite items' positions in display order.
std::vector<std::uint32_t> favorites_of(const PersistentVector<Shared<Item>>& items, const CatalogIndex& index) {
    std::vector<std::uint32_t> favorites;
    for (const std::uint32_t at : index.by_name)
        if (items[at]->access.favorite) favorites.push_back(at);
    return favorites;
}

// The favourites with the item at `at` marked or unmarked, still in display order.
std::vector<std::uint32_t> favorites_with(const std::vector<std::uint32_t>& favorites, const CatalogIndex& index,
                                          std::uint32_t at, bool favorite) {
    std::vector<std::uint32_t> changed = favorites;
    const auto place = std::ranges::lower_bound(changed, index.rank_of[at], {},
                                                [&](std::uint32_t p) { return index.rank_of[p]; });
    const bool listed = place != changed.end() && *place == at;
    if (favorite && !listed) changed.insert(place, at);
    if (!favorite && listed) changed.erase(place);
    return changed;
}

}  // namespace

CatalogIndex CatalogIndex::of(const PersistentVector<Shared<Item>>& items) {
    CatalogIndex index;
    index.folded_end.reserve(items.size());
    index.id_hashes.reserve(items.size());
    for (std::size_t at = 0; at < items.size(); ++at) {
        const api::Access& access = items[at]->access;
        index.folded_names += fold_accents(access.name);
        index.folded_end.push_back(index.folded_names.size());
        index.id_hashes.emplace_back(id_hash(access.id), static_cast<std::uint32_t>(at));
    }
    for (const char c : index.folded_names) ++index.byte_counts[static_cast<unsigned char>(c)];
    std::ranges::sort(index.id_hashes);
    index.by_name.resize(items.size());
    std::iota(index.by_name.begin(), index.by_name.end(), 0U);
    std::ranges::stable_sort(index.by_name, {}, [&](std::uint32_t at) -> const std::string& { return items[at]->access.name; });
    index.rank_of.resize(items.size());
    for (std::uint32_t rank = 0; rank < index.by_name.size(); ++rank) index.rank_of[index.by_name[rank]] = rank;
    index_categories(items, index);
    return index;
}

// One search through all the folded names at once: memchr finds the query's rarest byte, and a
// candidate is compared whole only there. A hit that runs past the end of its name is no match.
std::size_t CatalogIndex::next_match(std::string_view folded_query, std::size_t from) const {
    const std::size_t count = folded_end.size();
    if (folded_query.empty() || from >= count) return std::min(from, count);
    const auto rarest = static_cast<std::size_t>(std::ranges::min_element(folded_query, {}, [&](char c) {
                                                     return byte_counts[static_cast<unsigned char>(c)];
                                                 }) -
                                                 folded_query.begin());
    const char* const names = folded_names.data();
    const std::size_t size = folded_names.size();
    std::size_t start = from == 0 ? 0 : folded_end[from - 1];
    std::size_t item = from;
    while (start + folded_query.size() <= size) {
        const void* hit = ::memchr(names + start + rarest, folded_query[rarest], size - start - rarest);
        if (hit == nullptr) break;
        start = static_cast<std::size_t>(static_cast<const char*>(hit) - names) - rarest;
        if (start + folded_query.size() <= size && std::string_view(names + start, folded_query.size()) == folded_query) {
            while (folded_end[item] <= start) ++item;
            if (start + folded_query.size() <= folded_end[item]) return item;
        }
        ++start;
    }
    return count;
}

ItemList::ItemList(std::vector<Shared<Item>> items)
    : items_(std::move(items)), index_(CatalogIndex::of(items_)), favorites_(favorites_of(items_, *index_)) {}

std::size_t ItemList::position_of(std::string_view id) const {
    const auto& hashes = index_->id_hashes;
    const std::size_t hash = id_hash(id);
    for (auto at = std::ranges::lower_bound(hashes, std::pair{hash, std::uint32_t{0}}); at != hashes.end() && at->first == hash;
         ++at)
        if (items_[at->second]->access.id == id) return at->second;
    return items_.size();
}

void ItemList::replace(std::size_t at, Shared<Item> item) {
    const bool reindex = !same_indexed_fields(items_[at]->access, item->access);
    const bool favorite = item->access.favorite;
    const bool was_favorite = items_[at]->access.favorite;
    items_ = items_.with(at, std::move(item));
    if (reindex) {
        index_ = Shared<CatalogIndex>(CatalogIndex::of(items_));
        favorites_ = Shared<std::vector<std::uint32_t>>(favorites_of(items_, *index_));
    } else if (favorite != was_favorite) {
        favorites_ = Shared<std::vector<std::uint32_t>>(
            favorites_with(*favorites_, *index_, static_cast<std::uint32_t>(at), favorite));
    }
}

bool ItemList::operator==(const ItemList& other) const {
    if (size() != other.size()) return false;
    for (std::size_t at = 0; at < size(); ++at)
        if (!(items_[at] == other.items_[at])) return false;
    return true;
}

}  // namespace ombrivale::state
