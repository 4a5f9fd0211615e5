/*
 * Defines Effect's special members out of line, plus its naming and printing. The private
 * constructor builds the variant with moved_case, which takes the case at `index` from `source`.
 */
#include "state/effect.h"

#include <variant>

#include "state/moved_case.h"

namespace ombrivale::state {

Effect::Effect() = default;
Effect::Effect(std::size_t index, void* source) : value(moved_case<Value>(index, source)) {}
Effect::Effect(const Effect&) = default;
Effect::Effect(Effect&&) noexcept = default;
Effect& Effect::operator=(const Effect&) = default;
Effect& Effect::operator=(Effect&&) noexcept = default;
Effect::~Effect() = default;
bool Effect::operator==(const Effect&) const = default;

std::string_view Effect::name() const {
    // Every case has a static `name`, so visiting reads only that and never the payload.
    return std::visit([](const auto& c) { return c.name; }, value);
}

// Only the name is printed.
std::ostream& operator<<(std::ostream& out, const Effect& effect) { return out << effect.name(); }

}  // namespace ombrivale::state
