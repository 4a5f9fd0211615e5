#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/item.h"
#include "state/shared.h"

namespace ombrivale::state {

// What the catalog search and the sections need of a catalog beyond its items, worked out once when
// the catalog arrives instead of at every keystroke: the folded names, the display order and the
// categories. It depends only on the accesses' names and categories, which no change of an item
// (a favourite, an icon, a bound credential) touches.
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
    // Item positions sorted stably by name, compared as bytes.
    std::vector<std::uint32_t> by_name;
    std::vector<Group> groups;
    std::uint32_t id_slots = 0;

    static CatalogIndex of(const std::vector<Shared<Item>>& items);

    std::string_view folded_name(std::size_t position) const {
        const std::size_t start = position == 0 ? 0 : folded_end[position - 1];
        return std::string_view(folded_names).substr(start, folded_end[position] - start);
    }

    // The search rule: the folded name contains the folded query, and every name the empty one.
    bool matches(std::size_t position, std::string_view folded_query) const {
        return folded_name(position).contains(folded_query);
    }
};

// The shown catalog, in the service's order, with its index. A copy shares the index, so the
// reducer may copy the list and replace an item (its favourite flag, icon or bound credential) and
// the index stays right: an item's name and category never change once the catalog is loaded.
class ItemList {
public:
    ItemList() = default;
    // Implicit, so that a plain list of items is indexed wherever a catalog is expected.
    ItemList(std::vector<Shared<Item>> items) : items_(std::move(items)), index_(CatalogIndex::of(items_)) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Shared<Item>& operator[](std::size_t at) const { return items_[at]; }
    // For replacing an item in a copy of the list.
    Shared<Item>& operator[](std::size_t at) { return items_[at]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    const CatalogIndex& index() const { return *index_; }

    // The items alone; the index is derived from them.
    bool operator==(const ItemList& other) const { return items_ == other.items_; }

private:
    std::vector<Shared<Item>> items_;
    Shared<CatalogIndex> index_;
};

// The list and each item in it are immutable and shared: the reducer replaces an item (a favourite
// flipped, an icon arrived) by building a new one and a new list of pointers, so a snapshot copies
// one pointer for the whole catalog, and an item that did not change keeps its address
// (Shared::address) from one list to the next.
using Items = Shared<ItemList>;

}  // namespace ombrivale::state
