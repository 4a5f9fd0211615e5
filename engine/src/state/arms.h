#pragma once

#include "state/action.h"
#include "state/effect.h"
#include "state/state.h"

// One arm per action, grouped by area. `update` visits the action with these overloads and has no
// fallback, so an action without its arm does not compile.
namespace ombrivale::state {

// Session: login, resume and logout (reduce_session.cpp).
Effect reduce(State& state, const Action::LoginPressed& action);
Effect reduce(State& state, const Action::LoginStarted& action);
Effect reduce(State& state, const Action::CancelLogin& action);
Effect reduce(State& state, const Action::LogoutPressed& action);
Effect reduce(State& state, const Action::RetryPressed& action);
Effect reduce(State& state, const Action::LoginNeeded& action);
Effect reduce(State& state, const Action::ResumeFailed& action);
Effect reduce(State& state, const Action::LoginFinished& action);
Effect reduce(State& state, const Action::LogoutFinished& action);
Effect reduce(State& state, const Action::UserLoaded& action);

// Workspace and catalog (reduce_catalog.cpp).
Effect reduce(State& state, const Action::SearchChanged& action);
Effect reduce(State& state, const Action::WorkspaceSelected& action);
Effect reduce(State& state, const Action::RefreshPressed& action);
Effect reduce(State& state, const Action::WorkspacesLoaded& action);
Effect reduce(State& state, const Action::CatalogLoaded& action);

// Access links (reduce_links.cpp).
Effect reduce(State& state, const Action::LinkOpened& action);

// Favourites and icons (reduce_favorites.cpp).
Effect reduce(State& state, const Action::ToggleFavorite& action);
Effect reduce(State& state, const Action::FavoriteSaved& action);
Effect reduce(State& state, const Action::IconLoaded& action);

// Updates (reduce_updates.cpp).
Effect reduce(State& state, const Action::UpdateChecked& action);
Effect reduce(State& state, const Action::UpdatePressed& action);
Effect reduce(State& state, const Action::UpdateStaged& action);
Effect reduce(State& state, const Action::CheckUpdatePressed& action);

// Panels and preferences (reduce_panels.cpp).
Effect reduce(State& state, const Action::ViewChanged& action);
Effect reduce(State& state, const Action::SectionToggled& action);
Effect reduce(State& state, const Action::WarningDismissed& action);
Effect reduce(State& state, const Action::PanelToggled& action);
Effect reduce(State& state, const Action::WorkspaceSwitchOpened& action);
Effect reduce(State& state, const Action::WorkspaceSwitchClosed& action);
Effect reduce(State& state, const Action::WorkspaceQueryChanged& action);
Effect reduce(State& state, const Action::DarkModeChanged& action);
Effect reduce(State& state, const Action::PreferencesOpened& action);
Effect reduce(State& state, const Action::PreferencesClosed& action);
Effect reduce(State& state, const Action::ThemeSelected& action);
Effect reduce(State& state, const Action::LanguageSelected& action);
Effect reduce(State& state, const Action::RetinaDefaultToggled& action);

// Opening an access and the credential prompt (reduce_prompt.cpp).
Effect reduce(State& state, const Action::AccessClicked& action);
Effect reduce(State& state, const Action::CredentialUsernameChanged& action);
Effect reduce(State& state, const Action::CredentialDomainChanged& action);
Effect reduce(State& state, const Action::CredentialPasswordChanged& action);
Effect reduce(State& state, const Action::CredentialSelected& action);
Effect reduce(State& state, const Action::CredentialStoreToggled& action);
Effect reduce(State& state, const Action::CredentialCancelled& action);
Effect reduce(State& state, const Action::CredentialSubmitted& action);
Effect reduce(State& state, const Action::DialogCredentialsLoaded& action);
Effect reduce(State& state, const Action::UseOtherCredentialRequested& action);
Effect reduce(State& state, const Action::LaunchFinished& action);
Effect reduce(State& state, const Action::CredentialRequested& action);
Effect reduce(State& state, const Action::CredentialLinked& action);
Effect reduce(State& state, const Action::TerminalOpened& action);
Effect reduce(State& state, const Action::ConnectionCredentialSaved& action);

// The credentials window (reduce_credentials.cpp).
Effect reduce(State& state, const Action::CredentialsOpened& action);
Effect reduce(State& state, const Action::CredentialsClosed& action);
Effect reduce(State& state, const Action::CredentialsRetryPressed& action);
Effect reduce(State& state, const Action::CredentialsLoaded& action);
Effect reduce(State& state, const Action::ChangePasswordOpened& action);
Effect reduce(State& state, const Action::ChangePasswordClosed& action);
Effect reduce(State& state, const Action::ChangePasswordChanged& action);
Effect reduce(State& state, const Action::ChangePasswordConfirmChanged& action);
Effect reduce(State& state, const Action::ChangePasswordSubmitted& action);
Effect reduce(State& state, const Action::ChangePasswordDone& action);
Effect reduce(State& state, const Action::RemoveCredentialRequested& action);
Effect reduce(State& state, const Action::RemoveCredentialCancelled& action);
Effect reduce(State& state, const Action::RemoveCredentialConfirmed& action);
Effect reduce(State& state, const Action::RemoveCredentialDone& action);
Effect reduce(State& state, const Action::NewKeyOpened& action);
Effect reduce(State& state, const Action::NewKeyClosed& action);
Effect reduce(State& state, const Action::NewKeyUsernameChanged& action);
Effect reduce(State& state, const Action::NewKeyPrivateKeyChanged& action);
Effect reduce(State& state, const Action::NewKeyPassphraseChanged& action);
Effect reduce(State& state, const Action::NewKeySubmitted& action);
Effect reduce(State& state, const Action::NewKeyDone& action);

}  // namespace ombrivale::state
