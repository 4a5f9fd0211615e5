/*
 * Translates each interface action into the engine's action by overload resolution. engine_action
 * visits the alternative held in the interface action and calls the mapped overload whose
 * parameter type matches it, moving the alternative in. Each overload carries its payload field
 * over to the engine action of the same meaning, and the visitor's std::optional<Out> return type
 * turns the plain Out results into engaged optionals while letting linkOpened give none. No state
 * is kept between calls.
 */
#include "boundary/action_mapping.h"

#include <utility>
#include <variant>

#include "deep_link/deep_link.h"

namespace ombrivale::runtime {

namespace {

using In = interface::Action;
using Out = state::Action;

// One overload per interface action; without a fallback, an action left out does not compile.
Out mapped(In::loginPressed) { return Out::LoginPressed{}; }
Out mapped(In::cancelLogin) { return Out::CancelLogin{}; }
Out mapped(In::logoutPressed) { return Out::LogoutPressed{}; }
Out mapped(In::retryPressed) { return Out::RetryPressed{}; }
// Each overload takes its alternative by value and owns it, so text payloads are moved into the
// engine action rather than copied.
Out mapped(In::searchChanged a) { return Out::SearchChanged{.query = std::move(a.query)}; }
Out mapped(In::workspaceSelected a) { return Out::WorkspaceSelected{.alias = std::move(a.alias)}; }
Out mapped(In::toggleFavorite a) { return Out::ToggleFavorite{.id = std::move(a.id)}; }
// Plain values such as the view, store, dark flag, theme, language, enabled flag and mode are
// copied as they are; there is nothing to move.
Out mapped(In::viewChanged a) { return Out::ViewChanged{.view = a.view}; }
Out mapped(In::sectionToggled a) { return Out::SectionToggled{.key = std::move(a.key)}; }
Out mapped(In::refreshPressed) { return Out::RefreshPressed{}; }
Out mapped(In::accessClicked a) { return Out::AccessClicked{.id = std::move(a.id)}; }
Out mapped(In::warningDismissed) { return Out::WarningDismissed{}; }
Out mapped(In::credentialUsernameChanged a) { return Out::CredentialUsernameChanged{.value = std::move(a.value)}; }
Out mapped(In::credentialDomainChanged a) { return Out::CredentialDomainChanged{.value = std::move(a.value)}; }
Out mapped(In::credentialPasswordChanged a) { return Out::CredentialPasswordChanged{.value = std::move(a.value)}; }
// The interface's credentialId becomes the engine's credential_id; the two sides name fields
// differently, so each overload spells out both.
Out mapped(In::credentialSelected a) { return Out::CredentialSelected{.credential_id = std::move(a.credentialId)}; }
Out mapped(In::credentialStoreToggled a) { return Out::CredentialStoreToggled{.store = a.store}; }
Out mapped(In::credentialCancelled) { return Out::CredentialCancelled{}; }
Out mapped(In::credentialSubmitted) { return Out::CredentialSubmitted{}; }
Out mapped(In::useOtherCredentialRequested a) { return Out::UseOtherCredentialRequested{.id = std::move(a.id)}; }
// The only overload that can refuse, so it returns std::optional<Out> instead of Out; the
// visitor's fixed return type accepts both kinds of result.
std::optional<Out> mapped(In::linkOpened a) {
    // deep_link::parse decides whether the URL is an access link; anything it rejects yields none
    // here, and dispatch then sends nothing to the engine.
    auto link = deep_link::parse(a.url);
    if (!link) return std::nullopt;
    // The engine receives the parsed link, not the raw text, so it never handles a URL that failed
    // to parse.
    return Out::LinkOpened{.link = std::move(*link)};
}
Out mapped(In::updatePressed) { return Out::UpdatePressed{}; }
Out mapped(In::checkUpdatePressed) { return Out::CheckUpdatePressed{}; }
Out mapped(In::panelToggled) { return Out::PanelToggled{}; }
Out mapped(In::workspaceSwitchOpened) { return Out::WorkspaceSwitchOpened{}; }
Out mapped(In::workspaceSwitchClosed) { return Out::WorkspaceSwitchClosed{}; }
Out mapped(In::workspaceQueryChanged a) { return Out::WorkspaceQueryChanged{.query = std::move(a.query)}; }
Out mapped(In::darkModeChanged a) { return Out::DarkModeChanged{.dark = a.dark}; }
Out mapped(In::preferencesOpened) { return Out::PreferencesOpened{}; }
Out mapped(In::preferencesClosed) { return Out::PreferencesClosed{}; }
Out mapped(In::themeSelected a) { return Out::ThemeSelected{.theme = a.theme}; }
Out mapped(In::languageSelected a) { return Out::LanguageSelected{.language = a.language}; }
Out mapped(In::retinaDefaultToggled a) { return Out::RetinaDefaultToggled{.enabled = a.enabled}; }
Out mapped(In::credentialsOpened) { return Out::CredentialsOpened{}; }
Out mapped(In::credentialsClosed) { return Out::CredentialsClosed{}; }
Out mapped(In::credentialsRetryPressed) { return Out::CredentialsRetryPressed{}; }
// Same renaming of credentialId to credential_id as for credentialSelected.
Out mapped(In::changePasswordOpened a) { return Out::ChangePasswordOpened{.credential_id = std::move(a.credentialId)}; }
Out mapped(In::changePasswordClosed) { return Out::ChangePasswordClosed{}; }
Out mapped(In::changePasswordChanged a) { return Out::ChangePasswordChanged{.value = std::move(a.value)}; }
Out mapped(In::changePasswordConfirmChanged a) {
    return Out::ChangePasswordConfirmChanged{.value = std::move(a.value)};
}
Out mapped(In::changePasswordSubmitted) { return Out::ChangePasswordSubmitted{}; }
Out mapped(In::removeCredentialRequested a) {
    return Out::RemoveCredentialRequested{.credential_id = std::move(a.credentialId)};
}
Out mapped(In::removeCredentialCancelled) { return Out::RemoveCredentialCancelled{}; }
Out mapped(In::removeCredentialConfirmed) { return Out::RemoveCredentialConfirmed{}; }
Out mapped(In::newKeyOpened a) { return Out::NewKeyOpened{.mode = a.mode}; }
Out mapped(In::newKeyClosed) { return Out::NewKeyClosed{}; }
Out mapped(In::newKeyUsernameChanged a) { return Out::NewKeyUsernameChanged{.value = std::move(a.value)}; }
Out mapped(In::newKeyPrivateKeyChanged a) { return Out::NewKeyPrivateKeyChanged{.value = std::move(a.value)}; }
Out mapped(In::newKeyPassphraseChanged a) { return Out::NewKeyPassphraseChanged{.value = std::move(a.value)}; }
Out mapped(In::newKeySubmitted) { return Out::NewKeySubmitted{}; }

}  // namespace

// Taken by value so the chosen alternative can be moved out of it without copying its payload.
std::optional<state::Action> engine_action(interface::Action action) {
    // auto& lets std::move take the alternative out of action.value; the explicit return type
    // gives every overload's result one type, as std::visit requires. Example: searchChanged with
    // query "abc" becomes an engaged optional holding SearchChanged with query "abc".
    return std::visit([](auto& chosen) -> std::optional<Out> { return mapped(std::move(chosen)); }, action.value);
}

}  // namespace ombrivale::runtime
