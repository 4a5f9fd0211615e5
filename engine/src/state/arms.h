/*
 * Declares the reducer's arms: each takes the state by reference to change it in place and one
 * action case by value, and returns a single Effect for the runtime to carry out. A default Effect
 * holds None. The headings name the source file that defines each group. Answers from the runtime
 * come through these same arms as user input does, so arms such as LoginFinished or CatalogLoaded
 * receive the results of effects that an earlier arm returned.
 */
#pragma once

#include "state/action.h"
#include "state/effect.h"
#include "state/state.h"

// One arm per action, grouped by area. `update` visits the action with these overloads and has no
// fallback, so an action without its arm does not compile.
namespace ombrivale::state {

// Session: login, resume and logout (reduce_session.cpp).
Effect reduce(State& state, Action::LoginPressed action);
// Answers StartLogin; the result of the browser login arrives later, through LoginFinished.
Effect reduce(State& state, Action::LoginStarted action);
Effect reduce(State& state, Action::CancelLogin action);
Effect reduce(State& state, Action::LogoutPressed action);
Effect reduce(State& state, Action::RetryPressed action);
// Like ResumeFailed below, one of the answers to ResumeSession.
Effect reduce(State& state, Action::LoginNeeded action);
Effect reduce(State& state, Action::ResumeFailed action);
// Answers both StartLogin and ResumeSession and carries back that effect's `session`, so a result
// whose session no longer matches the state can be told to be stale.
Effect reduce(State& state, Action::LoginFinished action);
// Answers Logout.
Effect reduce(State& state, Action::LogoutFinished action);
// The first answer to LoadContext; WorkspacesLoaded follows it.
Effect reduce(State& state, Action::UserLoaded action);

// Workspace and catalog (reduce_catalog.cpp).
Effect reduce(State& state, Action::SearchChanged action);
Effect reduce(State& state, Action::WorkspaceSelected action);
Effect reduce(State& state, Action::RefreshPressed action);
// The second answer to LoadContext.
Effect reduce(State& state, Action::WorkspacesLoaded action);
// Answers LoadCatalog; its `workspace` is the alias the effect named, so a catalog for a workspace
// that is no longer current can be recognised.
Effect reduce(State& state, Action::CatalogLoaded action);

// Access links (reduce_links.cpp).
Effect reduce(State& state, Action::LinkOpened action);

// Favourites and icons (reduce_favorites.cpp).
Effect reduce(State& state, Action::ToggleFavorite action);
// Answers SetFavorite.
Effect reduce(State& state, Action::FavoriteSaved action);
// Answers LoadIcon, which the runtime issues by itself after a catalog, so this arm handles
// answers to effects that no arm returned.
Effect reduce(State& state, Action::IconLoaded action);

// Updates (reduce_updates.cpp).
Effect reduce(State& state, Action::UpdateChecked action);
// Any staging here goes through StageUpdate, whose answer comes back through UpdateStaged.
Effect reduce(State& state, Action::UpdatePressed action);
// Answers StageUpdate with the same version, so it can be matched to the request.
Effect reduce(State& state, Action::UpdateStaged action);
// The check can also be asked for directly: init queues CheckUpdate at start.
Effect reduce(State& state, Action::CheckUpdatePressed action);

// Panels and preferences (reduce_panels.cpp).
Effect reduce(State& state, Action::ViewChanged action);
Effect reduce(State& state, Action::SectionToggled action);
Effect reduce(State& state, Action::WarningDismissed action);
Effect reduce(State& state, Action::PanelToggled action);
Effect reduce(State& state, Action::WorkspaceSwitchOpened action);
Effect reduce(State& state, Action::WorkspaceSwitchClosed action);
Effect reduce(State& state, Action::WorkspaceQueryChanged action);
Effect reduce(State& state, Action::DarkModeChanged action);
Effect reduce(State& state, Action::PreferencesOpened action);
Effect reduce(State& state, Action::PreferencesClosed action);
Effect reduce(State& state, Action::ThemeSelected action);
Effect reduce(State& state, Action::LanguageSelected action);
Effect reduce(State& state, Action::RetinaDefaultToggled action);

// Opening an access and the credential prompt (reduce_prompt.cpp).
Effect reduce(State& state, Action::AccessClicked action);
Effect reduce(State& state, Action::CredentialUsernameChanged action);
Effect reduce(State& state, Action::CredentialDomainChanged action);
Effect reduce(State& state, Action::CredentialPasswordChanged action);
Effect reduce(State& state, Action::CredentialSelected action);
Effect reduce(State& state, Action::CredentialStoreToggled action);
Effect reduce(State& state, Action::CredentialCancelled action);
Effect reduce(State& state, Action::CredentialSubmitted action);
// Answers LoadDialogCredentials.
Effect reduce(State& state, Action::DialogCredentialsLoaded action);
Effect reduce(State& state, Action::UseOtherCredentialRequested action);
// Answers both OpenSession and OpenSessionWithPassword, carrying their `seq` and `session` back.
Effect reduce(State& state, Action::LaunchFinished action);
// Arrives after LaunchFinished for the same launch and carries `workspace` and `session`, as
// CredentialLinked does.
Effect reduce(State& state, Action::CredentialRequested action);
Effect reduce(State& state, Action::CredentialLinked action);
// Answers OpenTerminal.
Effect reduce(State& state, Action::TerminalOpened action);
// Answers SetConnectionCredential.
Effect reduce(State& state, Action::ConnectionCredentialSaved action);

// The credentials window (reduce_credentials.cpp).
Effect reduce(State& state, Action::CredentialsOpened action);
Effect reduce(State& state, Action::CredentialsClosed action);
Effect reduce(State& state, Action::CredentialsRetryPressed action);
// Answers LoadCredentials.
Effect reduce(State& state, Action::CredentialsLoaded action);
Effect reduce(State& state, Action::ChangePasswordOpened action);
Effect reduce(State& state, Action::ChangePasswordClosed action);
Effect reduce(State& state, Action::ChangePasswordChanged action);
Effect reduce(State& state, Action::ChangePasswordConfirmChanged action);
Effect reduce(State& state, Action::ChangePasswordSubmitted action);
// Answers ChangePassword.
Effect reduce(State& state, Action::ChangePasswordDone action);
Effect reduce(State& state, Action::RemoveCredentialRequested action);
Effect reduce(State& state, Action::RemoveCredentialCancelled action);
Effect reduce(State& state, Action::RemoveCredentialConfirmed action);
// Answers RemoveCredential.
Effect reduce(State& state, Action::RemoveCredentialDone action);
Effect reduce(State& state, Action::NewKeyOpened action);
Effect reduce(State& state, Action::NewKeyClosed action);
Effect reduce(State& state, Action::NewKeyUsernameChanged action);
Effect reduce(State& state, Action::NewKeyPrivateKeyChanged action);
Effect reduce(State& state, Action::NewKeyPassphraseChanged action);
Effect reduce(State& state, Action::NewKeySubmitted action);
// Answers both ImportKey and GenerateKey, so this one arm ends either way of adding a key.
Effect reduce(State& state, Action::NewKeyDone action);

}  // namespace ombrivale::state
