#pragma once

#include <optional>

#include "interface/snapshot.h"
#include "presenters/text_ref.h"

namespace ombrivale::desktop {

// What a screen reader is told once a search is typed: how many accesses match, or that none does.
// Nothing while no search is typed or the catalog is not shown. An access is counted once, though a
// favourite is shown in its category too.
std::optional<TextRef> search_outcome(const interface::Snapshot& snapshot);

}  // namespace ombrivale::desktop
