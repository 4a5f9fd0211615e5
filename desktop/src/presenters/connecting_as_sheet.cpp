/*
 * Remembers the record that Escape put away: the sheet stays hidden while that same record is
 * shown, and follow forgets it on any change, including none shown.
 */
#include "presenters/connecting_as_sheet.h"

namespace ombrivale::desktop {

void ConnectingAsSheet::follow(const std::optional<interface::ConnectingAs>& shown) {
    if (hidden_ && shown != hidden_) hidden_.reset();
}

void ConnectingAsSheet::hide(const std::optional<interface::ConnectingAs>& shown) {
    if (shown) hidden_ = shown;
}

bool ConnectingAsSheet::visible(const std::optional<interface::ConnectingAs>& shown) const {
    return shown && shown != hidden_;
}

}  // namespace ombrivale::desktop
