/*
 * Reducers for the search text, the workspace choice, the refresh, and the answers with the
 * workspace list and the catalog; each changes the state in place and returns the next effect. A
 * failure becomes an Error whose retry names what to load again, and a waiting link may pick the
 * workspace before its catalog is followed.
 */
#include <utility>

#include "state/arms.h"
#include "state/steps.h"

namespace ombrivale::state {

namespace {

Items items_of(std::vector<api::Access> catalog) {
    std::vector<Shared<Item>> items;
    items.reserve(catalog.size());
    // The accesses are moved, not copied, out of the answer, which is taken by value.
    for (auto& access : catalog) items.emplace_back(Item{.access = std::move(access)});
    return Items(std::move(items));
}

}  // namespace

Effect reduce(State& state, Action::SearchChanged action) {
    state.search = std::move(action.query);
    return Effect::None{};
}

// Choosing a workspace by hand drops a waiting link.
Effect reduce(State& state, Action::WorkspaceSelected action) {
    state.panel_open = false;
    state.workspace_query.reset();
    // Choosing the shown workspace again only closes the panel and the switch; the waiting link
    // stays and nothing reloads.
    if (state.current_workspace == action.alias) return Effect::None{};
    state.pending_link.reset();
    return load_workspace(state, action.alias);
}

Effect reduce(State& state, Action::RefreshPressed) {
    // Ignored without a workspace or unless Ready, so a press during a load sends no second
    // request.
    if (!state.current_workspace || !std::holds_alternative<Status::Ready>(state.status.value)) return Effect::None{};
    state.status = Status::Loading{};
    return load_catalog(state, *state.current_workspace);
}

Effect reduce(State& state, Action::WorkspacesLoaded action) {
    if (!action.result) {
        state.status = Status::Error{.message = action.result.error(), .retry = RetryKind::Context{}};
        return Effect::None{};
    }
    // Kept so that only a real change of workspace closes the previous workspace's windows.
    const auto shown_before = state.current_workspace;
    state.workspaces = std::move(*action.result);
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
    return load_catalog(state, std::move(*picked));
}

Effect reduce(State& state, Action::CatalogLoaded action) {
    if (!action.result) {
        state.status =
            Status::Error{.message = action.result.error(), .retry = RetryKind::Workspace{.alias = state.workspace()}};
        return Effect::None{};
    }
    state.items = items_of(std::move(*action.result));
    state.status = Status::Ready{};
    return follow_pending_link(state);
}

}  // namespace ombrivale::state
