#include <utility>

#include "state/arms.h"
#include "state/steps.h"
#include "variant/overloads.h"

namespace ombrivale::state {

namespace {

Effect refuse_link(State& state) {
    state.warning = i18n::t(state.lang, "warnings.linkRefused");
    return Effect::None{};
}

}  // namespace

// After a catalog has arrived: a waiting link moves to its own workspace when that is another listed
// one, and opens its access only in its own workspace. An access of the same id in another
// workspace is never opened in its place.
Effect follow_pending_link(State& state) {
    auto link = std::exchange(state.pending_link, std::nullopt);
    if (!link) return Effect::None{};
    const bool in_own_workspace = state.current_workspace == link->workspace;
    if (!in_own_workspace && is_listed(state, link->workspace)) {
        auto effect = load_workspace(state, link->workspace);
        state.pending_link = std::move(link);
        return effect;
    }
    if (!in_own_workspace || !state.find_item(link->id)) return refuse_link(state);
    return open_access(state, link->id);
}

Effect reduce(State& state, Action::LinkOpened action) {
    // Logging in, loading or in error: the link waits silently; a newer one replaces it.
    const auto wait = [&] {
        state.pending_link = std::move(action.link);
        return Effect::None{};
    };
    // A copy: the arms change the status they were chosen by.
    const Status::Value status = state.status.value;
    return std::visit(Overloads{
                          [&](const Status::LoggedOut&) -> Effect {
                              ask_login_for(state, std::move(action.link));
                              return Effect::None{};
                          },
                          [&](const Status::LoggingIn&) -> Effect { return wait(); },
                          [&](const Status::Loading&) -> Effect { return wait(); },
                          [&](const Status::Error&) -> Effect { return wait(); },
                          [&](const Status::Ready&) -> Effect {
                              if (!is_listed(state, action.link.workspace)) return refuse_link(state);
                              state.pending_link = action.link;
                              return load_workspace(state, action.link.workspace);
                          },
                      },
                      status);
}

}  // namespace ombrivale::state
