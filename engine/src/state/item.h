#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/access.h"
#include "state/shared.h"

namespace ombrivale::state {

// An access's icon as the runtime normalised it. The image bytes are shared, never copied: a
// snapshot taken after an icon arrives holds the same buffer as the state.
struct ItemIcon {
    Shared<std::string> bytes;
    std::string content_type;

    bool operator==(const ItemIcon&) const = default;
};

// One access of the shown catalog, with its icon once one has been loaded.
struct Item {
    api::Access access;
    std::optional<ItemIcon> icon;

    bool operator==(const Item&) const = default;
};

// The shown catalog, in the service's order. The list and each item in it are immutable and shared:
// the reducer replaces an item (a favourite flipped, an icon arrived) by building a new one and a
// new list of pointers, so a snapshot copies one pointer for the whole catalog, and an item that did
// not change keeps its address (Shared::address) from one list to the next.
using Items = Shared<std::vector<Shared<Item>>>;

}  // namespace ombrivale::state
