#include <utility>

#include "state/arms.h"
#include "state/steps.h"

namespace ombrivale::state {

namespace {

Items items_of(const std::vector<api::Access>& catalog) {
    std::vector<Shared<Item>> items;
    items.reserve(catalog.size());
    for (const auto& access : catalog) items.emplace_back(Item{access, std::nullopt});
    return Items(std::move(items));
}

}  // namespace

Effect reduce(State& state, const Action::SearchChanged& action) {
    state.search = action.query;
    return Effect::None{};
}

// Choosing a workspace by hand drops a waiting link.
Effect reduce(State& state, const Action::WorkspaceSelected& action) {
    state.panel_open = false;
    state.workspace_query.reset();
    if (state.current_workspace == action.alias) return Effect::None{};
    state.pending_link.reset();
    return load_workspace(state, action.alias);
}

Effect reduce(State& state, const Action::RefreshPressed&) {
    if (!state.current_workspace || !std::holds_alternative<Status::Ready>(state.status.value)) return Effect::None{};
    state.status = Status::Loading{};
    return Effect::LoadCatalog{*state.current_workspace, state.session_seq};
}

Effect reduce(State& state, const Action::WorkspacesLoaded& action) {
    if (action.session != state.session_seq) return Effect::None{};
    if (!action.result) {
        state.status = Status::Error{action.result.error(), RetryKind::Context{}};
        return Effect::None{};
    }
    const auto shown_before = state.current_workspace;
    state.workspaces = *action.result;
    if (state.pending_link) {
        if (is_listed(state, state.pending_link->workspace)) {
            state.current_workspace = state.pending_link->workspace;
        } else {
            state.pending_link.reset();
            state.warning = i18n::t(state.lang, "warnings.linkRefused");
        }
    }
    auto picked = pick_workspace(state);
    if (!picked) {
        state.status = Status::Ready{};
        return Effect::None{};
    }
    state.current_workspace = picked;
    if (state.current_workspace != shown_before) close_workspace_windows(state);
    state.status = Status::Loading{};
    return Effect::LoadCatalog{std::move(*picked), state.session_seq};
}

// Applied only to the workspace and session it was asked for: a catalog that arrives after a switch
// or a logout belongs to what is no longer shown.
Effect reduce(State& state, const Action::CatalogLoaded& action) {
    if (!state.is_current(action.session, action.workspace)) return Effect::None{};
    if (!action.result) {
        state.status = Status::Error{action.result.error(), RetryKind::Workspace{state.workspace()}};
        return Effect::None{};
    }
    state.items = items_of(*action.result);
    state.status = Status::Ready{};
    return follow_pending_link(state);
}

}  // namespace ombrivale::state
