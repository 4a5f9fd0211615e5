#include "state/action.h"
#include "state/moved_case.h"

// Building an action from each of its cases, compiled once (see action.cpp).
namespace ombrivale::state {

Action::Action(std::size_t index, void* source) : value(moved_case<Value>(index, source)) {}

}  // namespace ombrivale::state
