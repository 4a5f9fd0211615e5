/*
 * Implements the reducer steps that several areas share: forgetting a session, choosing and
 * loading a workspace, closing its windows, keeping a link for after login, and wording a failed
 * credential action. `load_workspace` clears what the previous workspace owned, then goes through
 * `load_catalog`, which updates `recent` and tags the effect with the current session.
 */
#include "state/steps.h"

#include "i18n/i18n.h"

namespace ombrivale::state {

void reset_session(State& state) {
    State fresh;
    fresh.update_notice = std::move(state.update_notice);
    fresh.preferences = std::move(state.preferences);
    fresh.recent = std::move(state.recent);
    fresh.dark = state.dark;
    fresh.lang = state.lang;
    // The next number makes every answer tagged with the old one stale in `update`.
    fresh.session_seq = state.session_seq + 1;
    state = std::move(fresh);
}

bool is_listed(const State& state, std::string_view alias) {
    return std::ranges::any_of(state.workspaces, [&](const api::Workspace& w) { return w.alias == alias; });
}

std::optional<std::string> pick_workspace(const State& state) {
    if (state.current_workspace && is_listed(state, *state.current_workspace)) return state.current_workspace;
    if (!state.workspaces.empty()) return state.workspaces.front().alias;
    return std::nullopt;
}

void close_workspace_windows(State& state) {
    state.credential_dialog.reset();
    state.credentials_open = false;
    state.credentials.clear();
    state.credentials_status = CredentialsStatus::Loading{};
    state.change_password.reset();
    state.remove_confirm.reset();
    state.new_key.reset();
}

Effect load_catalog(State& state, std::string alias) {
    constexpr std::size_t max_recent = 3;
    auto& recent = state.recent;
    // Erasing first keeps each alias once: from {b, a, c}, loading a gives {a, b, c}; then loading
    // d gives {d, a, b, c}, cut to {d, a, b}.
    std::erase(recent, alias);
    recent.insert(recent.begin(), alias);
    if (recent.size() > max_recent) recent.resize(max_recent);
    return Effect::LoadCatalog{.alias = std::move(alias), .session = state.session_seq};
}

Effect load_workspace(State& state, const std::string& alias) {
    state.current_workspace = alias;
    state.items = Items();
    close_workspace_windows(state);
    state.connecting_as.reset();
    // Moving the launch number on means an outcome of a launch begun under the previous workspace
    // is no longer applied.
    ++state.launch_seq;
    state.warning.reset();
    state.status = Status::Loading{};
    return load_catalog(state, alias);
}

void ask_login_for(State& state, std::optional<deep_link::Link> link) {
    if (link) state.notice = i18n::t(state.lang, "notices.loginForLink");
    state.pending_link = std::move(link);
}

std::string credential_action_failed(const State& state, std::string_view message) {
    return i18n::t_with(state.lang, "warnings.credentialActionFailed", {{"message", message}});
}

}  // namespace ombrivale::state
