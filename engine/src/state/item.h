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

}  // namespace ombrivale::state
