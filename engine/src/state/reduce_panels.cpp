/*
 * Reducers for the view, sections, side panel, workspace switch, warnings, dark mode and
 * preferences window. Those that change `preferences` return a request to save all of them after
 * the change is made; panel, window and dark mode state is not saved.
 */
#include <algorithm>

#include "state/arms.h"
#include "state/steps.h"

namespace ombrivale::state {

namespace {

// The preferences are already changed in the state when their write is asked for.
Effect save_preferences(const State& state) { return Effect::SavePreferences{.preferences = state.preferences}; }

}  // namespace

Effect reduce(State& state, Action::ViewChanged action) {
    state.preferences.view = action.view;
    return save_preferences(state);
}

// Sections cannot be folded while a search is typed (every matching section is shown open).
Effect reduce(State& state, Action::SectionToggled action) {
    if (!state.search.empty()) return Effect::None{};
    auto& collapsed = state.preferences.collapsed_sections;
    // The key is added when absent and removed when present, so toggling twice leaves the same
    // keys.
    const auto found = std::ranges::find(collapsed, action.key);
    if (found == collapsed.end()) {
        collapsed.push_back(action.key);
    } else {
        collapsed.erase(found);
    }
    return save_preferences(state);
}

Effect reduce(State& state, Action::WarningDismissed) {
    state.warning.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::PanelToggled) {
    state.panel_open = !state.panel_open;
    // Toggling the panel either way also closes the workspace switch.
    state.workspace_query.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::WorkspaceSwitchOpened) {
    // An empty query, rather than none, marks the switch as open; the effect moves focus to its
    // search field.
    state.workspace_query = std::string();
    return Effect::FocusWorkspaceSearch{};
}

Effect reduce(State& state, Action::WorkspaceSwitchClosed) {
    state.workspace_query.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::WorkspaceQueryChanged action) {
    // Typing counts only while the switch is open, that is, while the query is set.
    if (state.workspace_query) state.workspace_query = action.query;
    return Effect::None{};
}

Effect reduce(State& state, Action::DarkModeChanged action) {
    state.dark = action.dark;
    return Effect::None{};
}

Effect reduce(State& state, Action::PreferencesOpened) {
    state.prefs_open = true;
    state.panel_open = false;
    return Effect::None{};
}

Effect reduce(State& state, Action::PreferencesClosed) {
    state.prefs_open = false;
    return Effect::None{};
}

Effect reduce(State& state, Action::ThemeSelected action) {
    state.preferences.theme = action.theme;
    return save_preferences(state);
}

Effect reduce(State& state, Action::LanguageSelected action) {
    state.preferences.language = action.language;
    // The language in use is resolved at once, so texts built later from `state.lang`, such as
    // warnings, use it.
    state.lang = i18n::resolve(action.language);
    return save_preferences(state);
}

Effect reduce(State& state, Action::RetinaDefaultToggled action) {
    state.preferences.retina_default = action.enabled;
    return save_preferences(state);
}

}  // namespace ombrivale::state
