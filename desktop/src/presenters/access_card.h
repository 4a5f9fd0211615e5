#pragma once

#include <optional>
#include <string>

#include "interface/snapshot.h"
#include "presenters/text_ref.h"

namespace ombrivale::desktop {

// How one access is drawn, in the grid and in the list alike.
struct CardLook {
    TextRef badge;
    // The kind's symbol, shown when there is no icon or its bytes are not an image.
    std::string symbol;
    // Names what a press on the star does.
    TextRef favorite_label;
    TextRef availability;
    // An unavailable access fades its pictures (its icon, a grid card's strip), while its words keep
    // their full colours.
    double picture_opacity = 1;

    bool operator==(const CardLook&) const = default;
};

CardLook card_look(const interface::AccessItem& item);

// The card's context menu, worked out when it opens.
struct CardMenu {
    TextRef favorite_label;
    // The access link to copy; absent without a current workspace or when no valid link can be made.
    std::optional<std::string> copy_link;
    // Terminals take no credential.
    bool use_other_credential = false;

    bool operator==(const CardMenu&) const = default;
};

CardMenu card_menu(const interface::Snapshot& snapshot, const interface::AccessItem& item);

}  // namespace ombrivale::desktop
