#pragma once

#include "state/action.h"
#include "state/effect.h"
#include "state/state.h"

namespace ombrivale::state {

// The one step the runtime takes for every action: changes the state and names the one effect to
// carry out. It reads no clock, starts nothing and never blocks; an action that does not fit the
// state changes nothing and returns Effect::None. Every LoadCatalog it returns also moves that
// alias to the front of `recent`.
Effect update(State& state, const Action& action);

}  // namespace ombrivale::state
