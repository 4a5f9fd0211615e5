#include "state/update.h"

#include <variant>

#include "state/arms.h"

namespace ombrivale::state {

namespace {

// Results of background work carry the session (State::session_seq) of the effect they answer, and
// those about one workspace its alias too. One of an earlier session, or of a workspace left since,
// belongs to what is no longer shown: applied, it would put it back on screen.
template <class Arm>
bool is_stale(const State& state, const Arm& arm) {
    if constexpr (requires {
                      arm.workspace;
                      arm.session;
                  }) {
        return !state.is_current(arm.session, arm.workspace);
    } else if constexpr (requires { arm.session; }) {
        return arm.session != state.session_seq;
    } else {
        return false;
    }
}

}  // namespace

Effect update(State& state, Action action) {
    return std::visit([&](auto& arm) { return is_stale(state, arm) ? Effect::None{} : reduce(state, std::move(arm)); },
                      action.value);
}

}  // namespace ombrivale::state
