/*
 * Defines State's copy, move, destruction and comparison out of line, the start-up seeding, and
 * the lookups that effects and answers rely on: the alias effects carry, an item by id, and
 * whether a tagged answer is current.
 */
#include "state/state.h"

#include <algorithm>

namespace ombrivale::state {

State::State() = default;
State::State(const State&) = default;
State::State(State&&) noexcept = default;
State& State::operator=(const State&) = default;
State& State::operator=(State&&) noexcept = default;
State::~State() = default;
bool State::operator==(const State&) const = default;

void State::seed_current_workspace(std::optional<std::string> alias) { current_workspace = std::move(alias); }

void State::seed_preferences(local_state::Preferences seeded) {
    // Resolved before `seeded` is moved into `preferences`; in the other order it would read a
    // moved-from value.
    lang = i18n::resolve(seeded.language);
    preferences = std::move(seeded);
}

const std::string& State::workspace() const {
    // Never destroyed: the runtime thread may still read it while the process exits.
    static const std::string& none = *new std::string;
    return current_workspace ? *current_workspace : none;
}

const Item* State::find_item(std::string_view id) const {
    const std::size_t at = items->position_of(id);
    // `position_of` answers `size()` when no item matches, which becomes null here.
    return at == items->size() ? nullptr : &(*items)[at].get();
}

bool State::is_current(std::uint64_t session, std::string_view alias) const {
    return session == session_seq && alias == workspace();
}

}  // namespace ombrivale::state
