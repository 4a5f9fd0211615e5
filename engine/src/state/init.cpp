#include "state/init.h"

#include <utility>

#include "state/update.h"

namespace ombrivale::state {

Start init(local_state::LocalState local, std::optional<deep_link::Link> link) {
    Start start;
    State& state = start.state;
    state.seed_current_workspace(std::move(local.workspace));
    state.recent = std::move(local.recent_workspaces);
    state.seed_preferences(std::move(local.preferences));
    state.status = Status::Loading{};
    // While loading, the reducer keeps the link waiting and asks for nothing yet.
    if (link) start.effects.push_back(update(state, Action::LinkOpened{.link = std::move(*link)}));
    start.effects.push_back(Effect::ResumeSession{.session = state.session_seq});
    start.effects.push_back(Effect::CheckUpdate{});
    return start;
}

}  // namespace ombrivale::state
