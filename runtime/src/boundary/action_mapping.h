#pragma once

#include <optional>

#include "interface/action.h"
#include "state/action.h"

namespace ombrivale::runtime {

// The engine's action for one interface action, its payload moved over unchanged; only a
// linkOpened carries its URL parsed, and one that is no access link maps to nothing.
std::optional<state::Action> engine_action(interface::Action action);

}  // namespace ombrivale::runtime
