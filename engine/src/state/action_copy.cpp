#include "state/action.h"

// Copying and comparing an action, compiled once (see action.cpp).
namespace ombrivale::state {

Action::Action(const Action&) = default;
Action& Action::operator=(const Action&) = default;
bool Action::operator==(const Action&) const = default;

}  // namespace ombrivale::state
