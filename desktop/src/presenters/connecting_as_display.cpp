#include "presenters/connecting_as_display.h"

namespace ombrivale::desktop {

ConnectingAsDisplay::Timer ConnectingAsDisplay::on_snapshot(const std::optional<interface::ConnectingAs>& record) {
    if (!record) {
        pending_.reset();
        shown_.reset();
        return Timer::Cancel;
    }
    // Same access already on screen: the identity text may have changed, show it at once.
    if (shown_ && shown_->accessId == record->accessId) {
        shown_ = record;
        return Timer::Keep;
    }
    // The display is already scheduled and keeps its first time.
    if (pending_ == record->accessId) return Timer::Keep;
    // Another access: a sheet shown for the previous one stays until the new display fires.
    pending_ = record->accessId;
    return Timer::Restart;
}

void ConnectingAsDisplay::on_timer(const std::optional<interface::ConnectingAs>& latest) { shown_ = latest; }

}  // namespace ombrivale::desktop
