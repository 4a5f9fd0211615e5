/*
 * Converts the state file between JSON and LocalState. Reading goes through lenient field tables
 * and then puts the current workspace into the recent list. Writing builds an ordered_json with
 * the keys in the order the tables read them. use_workspace is the one change to the recent list,
 * keeping it most recent first and no longer than max_recent.
 */
#include "local_state/local_state.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "json/document.h"
#include "json/lenient.h"

namespace ombrivale::local_state {

namespace {

// Matches the limit of 3 that the header promises after any change.
constexpr std::size_t max_recent = 3;

// A word the matching *_from_text does not know reads as that enum's first case.
constexpr auto preferences_fields =
    json::lenient_record(json::word_field("theme", &Preferences::theme, theme_from_text),
                         json::word_field("language", &Preferences::language, i18n::language_from_text),
                         json::field("retina_default", &Preferences::retina_default),
                         json::word_field("view", &Preferences::view, view_from_text),
                         json::field("collapsed_sections", &Preferences::collapsed_sections));

constexpr auto local_state_fields =
    json::lenient_record(json::field("workspace", &LocalState::workspace),
                         json::field("preferences", &LocalState::preferences),
                         json::field("recent_workspaces", &LocalState::recent_workspaces));

// Since the list is most recent first, trimming drops the oldest entries.
void keep_most_recent(std::vector<std::string>& recent) {
    if (recent.size() > max_recent) recent.resize(max_recent);
}

// A current workspace the list lacks (another writer's file, or one edited by hand) still shows
// among the recent ones; a list that already holds it is left as it is, however long.
void put_workspace_in_recent(LocalState& state) {
    // For example, workspace "b" with recent [a, c, d] becomes [b, a, c], while workspace "c"
    // leaves the list unchanged.
    if (!state.workspace ||
        std::ranges::find(state.recent_workspaces, *state.workspace) != state.recent_workspaces.end())
        return;
    state.recent_workspaces.insert(state.recent_workspaces.begin(), *state.workspace);
    keep_most_recent(state.recent_workspaces);
}

}  // namespace

json::Status read_json(json::Reader& in, Preferences& out) {
    return json::read_lenient_record(in, out, preferences_fields);
}
json::Status read_json(json::Reader& in, LocalState& out) {
    return json::read_lenient_record(in, out, local_state_fields);
}

Result<LocalState> local_state_from_json(std::string_view text) {
    LocalState state = OMB_TRY(json::read_document<LocalState>(text));
    put_workspace_in_recent(state);
    return state;
}

std::string local_state_json(const LocalState& state) {
    using Json = nlohmann::ordered_json;
    const Preferences& preferences = state.preferences;
    Json out;
    // An absent workspace is written as an explicit null, so the key is always present.
    out["workspace"] = state.workspace ? Json(*state.workspace) : Json(nullptr);
    out["preferences"] = {
        {"theme", theme_text(preferences.theme)},
        {"language", i18n::language_text(preferences.language)},
        {"retina_default", preferences.retina_default},
        {"view", view_text(preferences.view)},
        {"collapsed_sections", preferences.collapsed_sections},
    };
    out["recent_workspaces"] = state.recent_workspaces;
    // dump(-1) gives one compact line, and the replace handler writes invalid UTF-8 in any string
    // as U+FFFD instead of throwing.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void use_workspace(LocalState& state, const std::string& alias) {
    state.workspace = alias;
    // The erase removes every copy of the alias, so even a hand-edited list with duplicates ends
    // up with one.
    std::erase(state.recent_workspaces, alias);
    // For example, [a, b, c] with "c" gives [c, a, b], and with "d" gives [d, a, b, c], trimmed to
    // [d, a, b].
    state.recent_workspaces.insert(state.recent_workspaces.begin(), alias);
    keep_most_recent(state.recent_workspaces);
}

}  // namespace ombrivale::local_state
