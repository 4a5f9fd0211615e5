#include "interface/action.h"
#include "state/moved_case.h"

// Building an action from each of its cases: compiled apart from the copies and comparisons of
// action.cpp, since either costs seconds.
namespace ombrivale::interface {

Action::Action(std::size_t index, void* source) : value(state::moved_case<Value>(index, source)) {}

}  // namespace ombrivale::interface
