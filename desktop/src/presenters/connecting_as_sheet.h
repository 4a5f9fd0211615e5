#pragma once

#include <optional>

#include "interface/snapshot.h"

namespace ombrivale::desktop {

// The connecting-as sheet can be put away with Escape, so a session program that never answers
// does not hold the window; it comes back when the record it showed changes (another access or
// identity, or a new launch after the record went).
class ConnectingAsSheet {
public:
    // The window's connecting-as record changed (or a snapshot arrived).
    void follow(const std::optional<interface::ConnectingAs>& shown);
    // The user pressed Escape on the sheet showing `shown`.
    void hide(const std::optional<interface::ConnectingAs>& shown);
    bool visible(const std::optional<interface::ConnectingAs>& shown) const;

private:
    std::optional<interface::ConnectingAs> hidden_;
};

}  // namespace ombrivale::desktop
