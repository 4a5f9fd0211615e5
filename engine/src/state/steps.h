#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deep_link/deep_link.h"
#include "state/effect.h"
#include "state/state.h"

// The reducer's internal steps that several areas share. Not for the user interface.
namespace ombrivale::state {

// Forgets the signed-in session: everything starts afresh but the update notice, the recent
// workspaces, the preferences, the dark flag and the language; the session number moves on, so
// every answer still in flight is stale.
void reset_session(State& state);

// The current workspace when it is still listed, else the first listed one, else none.
std::optional<std::string> pick_workspace(const State& state);

// The one way a catalog is asked for: the workspace goes to the front of the recent list (at most
// three, most recent first), whichever step asks.
Effect load_catalog(State& state, std::string alias);

// Makes the workspace current and asks for its catalog; whatever belonged to the previous one (its
// items, prompt, launch, warning, credentials window) goes.
Effect load_workspace(State& state, const std::string& alias);

// Closes what belongs to the current workspace alone: the credential prompt, the credentials window
// and its dialogs. Their answers are tagged with the workspace, so left open under another one they
// would wait for ever for an answer that is dropped.
void close_workspace_windows(State& state);

// Keeps the link (or drops a pending one) until the user signs in, and says why in the notice.
void ask_login_for(State& state, std::optional<deep_link::Link> link);

// Whether a workspace of this alias is listed.
bool is_listed(const State& state, std::string_view alias);

// After a catalog has arrived: moves a waiting link on to its workspace, or opens its access.
Effect follow_pending_link(State& state);

// The arm of a click on an access: refuse, hand over to the terminal, ask for a credential, or launch.
Effect open_access(State& state, const std::string& id);

// Opens (or replaces) the prompt and asks for the workspace's stored credentials.
Effect open_credential_dialog(State& state, CredentialDialog prompt);

// The prompt for a session that asked for a credential: `prompt` names the access and the user and
// domain it named.
Effect credential_required(State& state, CredentialDialog prompt);

// Replaces the first item with this id by a changed copy, leaving the list and items that snapshots
// hold untouched. False, and nothing changed, when there is no such item.
template <class Change>
bool change_item(State& state, std::string_view id, Change&& change) {
    const auto& list = *state.items;
    const std::size_t at = list.position_of(id);
    if (at == list.size()) return false;
    Item changed = list[at].get();
    std::forward<Change>(change)(changed);
    auto copy = list;
    copy.replace(at, Shared<Item>(std::move(changed)));
    state.items = Items(std::move(copy));
    return true;
}

// The text of a failed credential action, in the state's language.
std::string credential_action_failed(const State& state, std::string_view message);

}  // namespace ombrivale::state
