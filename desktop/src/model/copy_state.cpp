/*
 * Shows the check mark on each copy and clears it resetMs milliseconds later; only a real change
 * emits copiedChanged.
 */
#include "model/copy_state.h"

#include <QTimer>

namespace ombrivale::desktop {

void CopyState::markCopied() {
    set_copied(true);
    QTimer::singleShot(reset_ms_, this, [this] { set_copied(false); });
}

void CopyState::set_copied(bool copied) {
    if (copied_ == copied) return;
    copied_ = copied;
    emit copiedChanged();
}

}  // namespace ombrivale::desktop
