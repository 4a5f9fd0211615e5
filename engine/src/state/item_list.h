#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/index_iterator.h"
#include "state/item.h"
#include "state/persistent_vector.h"
#include "state/shared.h"

namespace ombrivale::state {

// What the catalog search and the sections need of a catalog beyond its items, worked out once when
// the catalog arrives instead of at every keystroke: the folded names, the display order, the
// categories and where each id is. It depends only on the accesses' ids, names and categories, which
// no change of an item (a favourite, an icon, a bound credential) touches.
struct CatalogIndex {
    // A category as the sections group it: one (position, id) pair. Groups are in display order
    // (position, then id as bytes).
    struct Group {
        std::int64_t position = 0;
        std::string id;
        // Groups with the same category id share it: the items of one id form one list.
        std::uint32_t id_slot = 0;
    };

    static constexpr std::uint32_t no_group = UINT32_MAX;

    // Per item, in list order: the item's group or no_group, and where `fold_accents` of its name
    // ends in `folded_names`, which holds them all one after the other (a search reads them in one
    // sweep of memory).
    std::vector<std::uint32_t> group_of;
    std::vector<std::size_t> folded_end;
    std::string folded_names;
    // How often each byte occurs in `folded_names`: a search looks for the query's rarest byte.
    std::array<std::size_t, 256> byte_counts{};
    // Item positions sorted stably by name, compared as bytes, and per position its place there.
    std::vector<std::uint32_t> by_name;
    std::vector<std::uint32_t> rank_of;
    std::vector<Group> groups;
    std::uint32_t id_slots = 0;
    // The items by id: a hash table with open addressing (linear probing), at most two thirds full,
    // so that finding an item reads few of the others. Of items with one id, the first in the list
    // comes first along the probes.
    struct IdEntry {
        static constexpr std::uint32_t empty = UINT32_MAX;
        std::uint32_t at = empty;
        // Bits of the id's hash that the slot does not say, so that most other ids are passed over
        // without reading them.
        std::uint32_t tag = 0;
    };
    std::vector<IdEntry> by_id;

    static CatalogIndex of(const PersistentVector<Shared<Item>>& items);

    // The search rule: an item matches when its folded name contains the folded query; every item
    // matches the empty query. The first match at or after `from`, or the number of items.
    std::size_t next_match(std::string_view folded_query, std::size_t from) const;
};

// The shown catalog, in the service's order, with its index and its favourites. A copy shares all
// three; replacing an item in a copy copies only the few nodes of the list on the way to it, and
// keeps the index, so a favourite, an icon or a bound credential costs the same in a catalog of any
// size.
class ItemList {
public:
    ItemList() = default;
    // Implicit, so that a plain list of items is indexed wherever a catalog is expected.
    ItemList(std::vector<Shared<Item>> items);

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Shared<Item>& operator[](std::size_t at) const { return items_[at]; }
    IndexIterator<ItemList, Shared<Item>> begin() const { return {this, 0}; }
    IndexIterator<ItemList, Shared<Item>> end() const { return {this, size()}; }

    // The first item with this id (byte equality), or size().
    std::size_t position_of(std::string_view id) const;
    // Puts `item` in place of the one at `at`; past the end it changes nothing. An item with another
    // id, name or category than the one it replaces makes the index again.
    void replace(std::size_t at, Shared<Item> item);

    const CatalogIndex& index() const { return *index_; }
    // The index and favourites as values that stay the same objects while they do not change: the
    // sections worked out from them can be kept until they do.
    const Shared<CatalogIndex>& shared_index() const { return index_; }
    // The positions of the favourite items, in display order.
    const Shared<std::vector<std::uint32_t>>& favorites() const { return favorites_; }

    // The items alone; the rest is derived from them.
    bool operator==(const ItemList& other) const;

private:
    PersistentVector<Shared<Item>> items_;
    Shared<CatalogIndex> index_;
    Shared<std::vector<std::uint32_t>> favorites_;
};

// The list and each item in it are immutable and shared: the reducer replaces an item (a favourite
// flipped, an icon arrived) by building a new one and a new list that shares the rest, so a snapshot
// copies one pointer for the whole catalog, and an item that did not change keeps its address
// (Shared::address) from one list to the next.
using Items = Shared<ItemList>;

}  // namespace ombrivale::state
