#pragma once

#include "state/action.h"
#include "state/effect.h"
#include "state/state.h"

namespace ombrivale::state {

// The one step the runtime takes for every action: changes the state and names the one effect to
// carry out. The action is moved in and its payload moved on (a catalog into the items). It reads no clock, starts
// nothing and never blocks; an action that does not fit the state changes nothing and returns Effect::None. Every
// LoadCatalog it returns also moves that alias to the front of `recent`.
Effect update(State& state, Action action);

}  // namespace ombrivale::state
