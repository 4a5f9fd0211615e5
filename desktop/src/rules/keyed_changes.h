#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// How a list shown by a view turns into its next version with as few changes as possible, so that
// the rows that stay keep their place, their scroll position, their open menus and their focus.
namespace ombrivale::desktop {

// A row's lasting identity. The texts are views into the snapshot the row was made from, which the
// caller keeps while it compares.
struct RowKey {
    std::string_view group;
    std::string_view id;
    std::uint32_t part = 0;

    bool operator==(const RowKey&) const = default;
};

struct ListChange {
    enum class Kind {
        // Rows [first, last] go.
        Remove,
        // Rows [first, last] of the new list come in at `first`.
        Insert,
        // Row `first` moves up to position `to` (to < first).
        Move,
        // Rows [first, last] stay and show new content.
        Update,
    };
    Kind kind;
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t to = 0;

    bool operator==(const ListChange&) const = default;
};

// Whether the row at this index of the old list shows the same as the one at that index of the new.
using SameContent = std::function<bool(std::size_t old_index, std::size_t new_index)>;

// The changes that turn the old rows into the new ones, to be applied in order: removals from the
// bottom up, then insertions and moves top down, then updates (numbered as in the new list). None
// when a key repeats among the rows that are not the same at both ends of the lists, unless one
// list is the other with rows taken out (then the rows that stay keep their order and a repeat
// is harmless): the caller then replaces the whole list.
std::optional<std::vector<ListChange>> plan_list_changes(std::span<const RowKey> from, std::span<const RowKey> to,
                                                         const SameContent& same);

}  // namespace ombrivale::desktop
