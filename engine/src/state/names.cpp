/*
 * Names an action or effect by the `name` member of the case it holds, read through one visit; the
 * stream operators write that name alone.
 */
#include <variant>

#include "state/action.h"
#include "state/effect.h"

namespace ombrivale::state {

namespace {

template <class Value>
std::string_view name_of(const Value& value) {
    return std::visit([](const auto& c) { return c.name; }, value);
}

}  // namespace

std::string_view Action::name() const { return name_of(value); }
std::string_view Effect::name() const { return name_of(value); }

std::ostream& operator<<(std::ostream& out, const Action& action) { return out << action.name(); }
std::ostream& operator<<(std::ostream& out, const Effect& effect) { return out << effect.name(); }

}  // namespace ombrivale::state
