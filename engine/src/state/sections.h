#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/access.h"
#include "api/records.h"
#include "state/cases.h"
#include "state/index_iterator.h"
#include "state/item_list.h"

// The catalog as the window shows it (favourites, one section per category, the rest), and the
// other lists derived from the state for the user interface; see `State::sections` and its
// neighbours in state/state.h.
namespace ombrivale::state {

// Which section of the catalog.
struct Section {
    struct Favorites {
        bool operator==(const Favorites&) const = default;
    };
    struct Category {
        api::CategoryRef category;
        bool operator==(const Category&) const = default;
    };
    // The items without a category.
    struct Others {
        bool operator==(const Others&) const = default;
    };

    using Value = std::variant<Favorites, Category, Others>;
    Value value;

    template <case_of<Value> C>
    Section(C section) : value(std::move(section)) {}

    // The section's lasting name, kept in the preferences' collapsed sections: "favorites",
    // "others", or "category:" followed by the category's id.
    std::string key() const;

    bool operator==(const Section&) const = default;
};

// Some items of one catalog list, in an order of their own. It holds the list, so it stays valid
// however the state moves on, and copying it copies two pointers, never items or positions.
class ItemSelection {
public:
    ItemSelection() = default;
    ItemSelection(Items list, std::vector<std::uint32_t> positions)
        : ItemSelection(std::move(list), Shared<std::vector<std::uint32_t>>(std::move(positions))) {}
    // The positions shared, as the sections of one search are from one snapshot to the next.
    ItemSelection(Items list, Shared<std::vector<std::uint32_t>> positions)
        : list_(std::move(list)), positions_(std::move(positions)) {}

    std::size_t size() const { return positions_->size(); }
    bool empty() const { return positions_->empty(); }
    const Item& operator[](std::size_t at) const { return *(*list_)[(*positions_)[at]]; }
    IndexIterator<ItemSelection, Item> begin() const { return {this, 0}; }
    IndexIterator<ItemSelection, Item> end() const { return {this, size()}; }

    // The same items in the same order.
    bool operator==(const ItemSelection& other) const;

private:
    Items list_;
    Shared<std::vector<std::uint32_t>> positions_;
};

// One section as shown.
struct SectionView {
    Section section;
    // None when it is the only section.
    std::optional<std::string> title;
    bool collapsed = false;
    // In display order.
    ItemSelection items;

    bool operator==(const SectionView&) const = default;
};

// What the account panel and the switcher show for a workspace: its name when the service gave
// one (even an empty one), else its alias.
const std::string& workspace_label(const api::Workspace& workspace);

}  // namespace ombrivale::state
