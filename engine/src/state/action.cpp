#include "state/action.h"

#include <variant>

// Moving, destroying and naming an action; copying and comparing are in action_copy.cpp, building
// one from its case in action_case.cpp. Each of these, for a variant of this many cases, costs
// seconds of compiling: they are compiled here once instead of in every file that passes an action
// on, and in three files so that none is slow.
namespace ombrivale::state {

Action::Action(Action&&) noexcept = default;
Action& Action::operator=(Action&&) noexcept = default;
Action::~Action() = default;

std::string_view Action::name() const {
    return std::visit([](const auto& c) { return c.name; }, value);
}

std::ostream& operator<<(std::ostream& out, const Action& action) { return out << action.name(); }

}  // namespace ombrivale::state
