#include "state/item_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <utility>

#include "state/search.h"

namespace ombrivale::state {

namespace {

using Accesses = std::vector<const api::Access*>;

// The accesses in list order, read in one walk of the list.
Accesses accesses_of(const PersistentVector<Shared<Item>>& items) {
    Accesses accesses;
    accesses.reserve(items.size());
    items.for_each([&](const Shared<Item>& item) { accesses.push_back(&item->access); });
    return accesses;
}

void index_names(const Accesses& accesses, CatalogIndex& index) {
    index.folded_end.reserve(accesses.size());
    std::size_t name_bytes = 0;
    std::size_t longest = 0;
    for (const api::Access* access : accesses) {
        name_bytes += access->name.size();
        longest = std::max(longest, access->name.size());
    }
    // Folding a name writes it in up to half as much room again before it shortens it to its
    // folded length, which is seldom longer than the name.
    index.folded_names.reserve(name_bytes + longest / 2);
    for (const api::Access* access : accesses) {
        append_folded(index.folded_names, access->name);
        index.folded_end.push_back(index.folded_names.size());
    }
    for (const char c : index.folded_names) ++index.byte_counts[static_cast<unsigned char>(c)];
}

std::size_t id_hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
std::uint32_t id_tag(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

void index_ids(const Accesses& accesses, CatalogIndex& index) {
    if (accesses.empty()) return;
    // Half as many slots again as ids, rounded up, then to a power of two: at most two thirds
    // full, and never full (one id alone still gets two slots), since a lookup of an id the table
    // lacks ends only at an empty slot.
    const std::size_t count = accesses.size();
    index.by_id.resize(std::bit_ceil(count + (count + 1) / 2));
    const std::size_t mask = index.by_id.size() - 1;
    for (std::uint32_t at = 0; at < accesses.size(); ++at) {
        const std::size_t hash = id_hash(accesses[at]->id);
        std::size_t slot = hash & mask;
        while (index.by_id[slot].at != CatalogIndex::IdEntry::empty) slot = (slot + 1) & mask;
        index.by_id[slot] = {.at = at, .tag = id_tag(hash)};
    }
}

// A name to sort, held in one text with all the others (the names of the accesses themselves lie
// all over memory, and the sort reads each of them several times), and its position.
struct NameEntry {
    // Eight bytes of the name from the depth being sorted, as one number in the names' byte order.
    std::uint64_t key;
    std::size_t offset;
    std::uint32_t size;
    std::uint32_t at;
};

constexpr std::size_t key_bytes = sizeof(std::uint64_t);

// The name's bytes from `from` on, padded with zero bytes past its end: equal keys of names that
// have ended still need their lengths compared.
std::uint64_t name_key(const char* name, std::size_t size, std::size_t from) {
    std::uint64_t key = 0;
    for (std::size_t i = from; i < from + key_bytes; ++i)
        key = key << 8 | (i < size ? static_cast<unsigned char>(name[i]) : 0U);
    return key;
}

// Sorts by name as bytes, equal names in list order, eight bytes at a time (a radix sort from the
// most significant digit): catalog names share long beginnings ("Servidor Produção ..."), which a
// comparison of whole names reads again at every step.
void sort_names(std::string_view names, std::vector<NameEntry>& entries) {
    struct Run {
        std::size_t begin;
        std::size_t end;
        std::size_t depth;
    };
    std::vector<Run> runs{{.begin = 0, .end = entries.size(), .depth = 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto first = entries.begin() + static_cast<std::ptrdiff_t>(run.begin);
        const auto last = entries.begin() + static_cast<std::ptrdiff_t>(run.end);
        const std::span<NameEntry> same{first, last};
        if (std::ranges::none_of(same, [&](const NameEntry& e) { return e.size > run.depth; })) {
            std::ranges::sort(same, {}, [](const NameEntry& e) { return std::pair{e.size, e.at}; });
            continue;
        }
        for (NameEntry& entry : same) entry.key = name_key(names.data() + entry.offset, entry.size, run.depth);
        std::ranges::sort(same, {}, &NameEntry::key);
        for (auto from = first; from != last;) {
            const auto to = std::find_if(from, last, [&](const NameEntry& e) { return e.key != from->key; });
            if (to - from > 1)
                runs.push_back({.begin = static_cast<std::size_t>(from - entries.begin()),
                                .end = static_cast<std::size_t>(to - entries.begin()),
                                .depth = run.depth + key_bytes});
            from = to;
        }
    }
}

// Positions in the order of their names, and per position its place there.
void sort_by_name(const Accesses& accesses, CatalogIndex& index) {
    std::string names;
    std::vector<NameEntry> entries;
    entries.reserve(accesses.size());
    for (std::uint32_t at = 0; at < accesses.size(); ++at) {
        const std::string& name = accesses[at]->name;
        entries.push_back(
            {.key = 0, .offset = names.size(), .size = static_cast<std::uint32_t>(name.size()), .at = at});
        names += name;
    }
    sort_names(names, entries);
    index.by_name.reserve(entries.size());
    for (const NameEntry& entry : entries) index.by_name.push_back(entry.at);
    index.rank_of.resize(entries.size());
    for (std::uint32_t rank = 0; rank < index.by_name.size(); ++rank) index.rank_of[index.by_name[rank]] = rank;
}

// Distinct (position, id) pairs in display order, and per item its pair's group.
void index_categories(const Accesses& accesses, CatalogIndex& index) {
    std::map<std::pair<std::int64_t, std::string_view>, std::uint32_t> groups;
    for (const api::Access* access : accesses) {
        if (const auto& category = access->category) groups.try_emplace({category->position, category->id}, 0);
    }
    std::map<std::string_view, std::uint32_t> id_slots;
    for (auto& [key, group] : groups) {
        group = static_cast<std::uint32_t>(index.groups.size());
        const auto [slot, added] = id_slots.try_emplace(key.second, static_cast<std::uint32_t>(id_slots.size()));
        index.groups.push_back({.position = key.first, .id = std::string(key.second), .id_slot = slot->second});
    }
    index.id_slots = static_cast<std::uint32_t>(id_slots.size());
    index.group_of.reserve(accesses.size());
    for (const api::Access* access : accesses) {
        const auto& category = access->category;
        index.group_of.push_back(category ? groups.at({category->position, category->id}) : CatalogIndex::no_group);
    }
}

bool same_indexed_fields(const api::Access& a, const api::Access& b) {
    return a.id == b.id && a.name == b.name && a.category == b.category;
}

// The favourite items' positions in display order.
std::vector<std::uint32_t> favorites_of(const PersistentVector<Shared<Item>>& items, const CatalogIndex& index) {
    std::vector<char> favorite;
    favorite.reserve(items.size());
    items.for_each([&](const Shared<Item>& item) { favorite.push_back(item->access.favorite ? 1 : 0); });
    std::vector<std::uint32_t> favorites;
    for (const std::uint32_t at : index.by_name)
        if (favorite[at] != 0) favorites.push_back(at);
    return favorites;
}

// The favourites with the item at `at` marked or unmarked, still in display order.
std::vector<std::uint32_t> favorites_with(const std::vector<std::uint32_t>& favorites, const CatalogIndex& index,
                                          std::uint32_t at, bool favorite) {
    std::vector<std::uint32_t> changed = favorites;
    const auto place =
        std::ranges::lower_bound(changed, index.rank_of[at], {}, [&](std::uint32_t p) { return index.rank_of[p]; });
    const bool listed = place != changed.end() && *place == at;
    if (favorite && !listed) changed.insert(place, at);
    if (!favorite && listed) changed.erase(place);
    return changed;
}

}  // namespace

CatalogIndex CatalogIndex::of(const PersistentVector<Shared<Item>>& items) {
    const Accesses accesses = accesses_of(items);
    CatalogIndex index;
    index_names(accesses, index);
    index_ids(accesses, index);
    sort_by_name(accesses, index);
    index_categories(accesses, index);
    return index;
}

// One search through all the folded names at once: memchr finds the query's rarest byte, and a
// candidate is compared whole only there. A hit that runs past the end of its name is no match.
std::size_t CatalogIndex::next_match(std::string_view folded_query, std::size_t from) const {
    const std::size_t count = folded_end.size();
    if (folded_query.empty() || from >= count) return std::min(from, count);
    const auto rarest = static_cast<std::size_t>(
        std::ranges::min_element(folded_query, {}, [&](char c) { return byte_counts[static_cast<unsigned char>(c)]; }) -
        folded_query.begin());
    const char* const names = folded_names.data();
    const std::size_t size = folded_names.size();
    std::size_t start = from == 0 ? 0 : folded_end[from - 1];
    std::size_t item = from;
    while (start + folded_query.size() <= size) {
        const void* hit = ::memchr(names + start + rarest, folded_query[rarest], size - start - rarest);
        if (hit == nullptr) break;
        start = static_cast<std::size_t>(static_cast<const char*>(hit) - names) - rarest;
        if (start + folded_query.size() <= size &&
            std::string_view(names + start, folded_query.size()) == folded_query) {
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
    const auto& by_id = index_->by_id;
    if (by_id.empty()) return size();
    const std::size_t hash = id_hash(id);
    const std::size_t mask = by_id.size() - 1;
    for (std::size_t slot = hash & mask; by_id[slot].at != CatalogIndex::IdEntry::empty; slot = (slot + 1) & mask)
        if (by_id[slot].tag == id_tag(hash) && items_[by_id[slot].at]->access.id == id) return by_id[slot].at;
    return size();
}

void ItemList::replace(std::size_t at, Shared<Item> item) {
    if (at >= size()) return;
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
