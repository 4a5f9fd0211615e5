#pragma once

#include <optional>
#include <vector>

#include "deep_link/deep_link.h"
#include "local_state/local_state.h"
#include "state/effect.h"
#include "state/state.h"

namespace ombrivale::state {

// The engine as it starts: its first state and the effects the runtime carries out before its first
// message, in order.
struct Start {
    State state;
    std::vector<Effect> effects;

    bool operator==(const Start&) const = default;
};

// From what the state file holds (its defaults when it could not be read) and the link the
// application was launched with: the status shows loading while the stored login is resumed and
// updates are checked; a launch link waits for the resume to decide what follows, and whatever its
// step asks for comes first.
Start init(local_state::LocalState local, std::optional<deep_link::Link> link);

}  // namespace ombrivale::state
