#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "i18n/i18n.h"
#include "local_state/preferences.h"
#include "state/cases.h"
#include "state/dialogs.h"
#include "state/secret_text.h"

namespace ombrivale::interface {

// One intention of the user, as the desktop user interface sends it. A `value` or `query` is the
// whole content of its field after the edit. Typed secrets travel in their wiping buffer.
struct Action {
    struct loginPressed {
        bool operator==(const loginPressed&) const = default;
    };
    struct cancelLogin {
        bool operator==(const cancelLogin&) const = default;
    };
    struct logoutPressed {
        bool operator==(const logoutPressed&) const = default;
    };
    struct retryPressed {
        bool operator==(const retryPressed&) const = default;
    };
    struct searchChanged {
        std::string query;
        bool operator==(const searchChanged&) const = default;
    };
    struct workspaceSelected {
        std::string alias;
        bool operator==(const workspaceSelected&) const = default;
    };
    struct toggleFavorite {
        std::string id;
        bool operator==(const toggleFavorite&) const = default;
    };
    struct viewChanged {
        local_state::View view = local_state::View::Grid;
        bool operator==(const viewChanged&) const = default;
    };
    struct sectionToggled {
        std::string key;
        bool operator==(const sectionToggled&) const = default;
    };
    struct refreshPressed {
        bool operator==(const refreshPressed&) const = default;
    };
    struct accessClicked {
        std::string id;
        bool operator==(const accessClicked&) const = default;
    };
    struct warningDismissed {
        bool operator==(const warningDismissed&) const = default;
    };
    struct credentialUsernameChanged {
        std::string value;
        bool operator==(const credentialUsernameChanged&) const = default;
    };
    struct credentialDomainChanged {
        std::string value;
        bool operator==(const credentialDomainChanged&) const = default;
    };
    struct credentialPasswordChanged {
        state::SecretText value;
        bool operator==(const credentialPasswordChanged&) const = default;
    };
    // Absent: the user chose to type a credential instead.
    struct credentialSelected {
        std::optional<std::string> credentialId;
        bool operator==(const credentialSelected&) const = default;
    };
    struct credentialStoreToggled {
        bool store = false;
        bool operator==(const credentialStoreToggled&) const = default;
    };
    struct credentialCancelled {
        bool operator==(const credentialCancelled&) const = default;
    };
    struct credentialSubmitted {
        bool operator==(const credentialSubmitted&) const = default;
    };
    struct useOtherCredentialRequested {
        std::string id;
        bool operator==(const useOtherCredentialRequested&) const = default;
    };
    // The whole text received, which may be no access link at all: the core decides.
    struct linkOpened {
        std::string url;
        bool operator==(const linkOpened&) const = default;
    };
    struct updatePressed {
        bool operator==(const updatePressed&) const = default;
    };
    struct checkUpdatePressed {
        bool operator==(const checkUpdatePressed&) const = default;
    };
    struct panelToggled {
        bool operator==(const panelToggled&) const = default;
    };
    struct workspaceSwitchOpened {
        bool operator==(const workspaceSwitchOpened&) const = default;
    };
    struct workspaceSwitchClosed {
        bool operator==(const workspaceSwitchClosed&) const = default;
    };
    struct workspaceQueryChanged {
        std::string query;
        bool operator==(const workspaceQueryChanged&) const = default;
    };
    struct darkModeChanged {
        bool dark = false;
        bool operator==(const darkModeChanged&) const = default;
    };
    struct preferencesOpened {
        bool operator==(const preferencesOpened&) const = default;
    };
    struct preferencesClosed {
        bool operator==(const preferencesClosed&) const = default;
    };
    struct themeSelected {
        local_state::Theme theme = local_state::Theme::System;
        bool operator==(const themeSelected&) const = default;
    };
    struct languageSelected {
        i18n::Language language = i18n::Language::System;
        bool operator==(const languageSelected&) const = default;
    };
    struct retinaDefaultToggled {
        bool enabled = false;
        bool operator==(const retinaDefaultToggled&) const = default;
    };
    struct credentialsOpened {
        bool operator==(const credentialsOpened&) const = default;
    };
    struct credentialsClosed {
        bool operator==(const credentialsClosed&) const = default;
    };
    struct credentialsRetryPressed {
        bool operator==(const credentialsRetryPressed&) const = default;
    };
    struct changePasswordOpened {
        std::string credentialId;
        bool operator==(const changePasswordOpened&) const = default;
    };
    struct changePasswordClosed {
        bool operator==(const changePasswordClosed&) const = default;
    };
    struct changePasswordChanged {
        state::SecretText value;
        bool operator==(const changePasswordChanged&) const = default;
    };
    struct changePasswordConfirmChanged {
        state::SecretText value;
        bool operator==(const changePasswordConfirmChanged&) const = default;
    };
    struct changePasswordSubmitted {
        bool operator==(const changePasswordSubmitted&) const = default;
    };
    struct removeCredentialRequested {
        std::string credentialId;
        bool operator==(const removeCredentialRequested&) const = default;
    };
    struct removeCredentialCancelled {
        bool operator==(const removeCredentialCancelled&) const = default;
    };
    struct removeCredentialConfirmed {
        bool operator==(const removeCredentialConfirmed&) const = default;
    };
    struct newKeyOpened {
        state::KeyDialogMode mode = state::KeyDialogMode::Paste;
        bool operator==(const newKeyOpened&) const = default;
    };
    struct newKeyClosed {
        bool operator==(const newKeyClosed&) const = default;
    };
    struct newKeyUsernameChanged {
        std::string value;
        bool operator==(const newKeyUsernameChanged&) const = default;
    };
    struct newKeyPrivateKeyChanged {
        state::SecretText value;
        bool operator==(const newKeyPrivateKeyChanged&) const = default;
    };
    struct newKeyPassphraseChanged {
        state::SecretText value;
        bool operator==(const newKeyPassphraseChanged&) const = default;
    };
    struct newKeySubmitted {
        bool operator==(const newKeySubmitted&) const = default;
    };

    using Value = std::variant<
        loginPressed, cancelLogin, logoutPressed, retryPressed, searchChanged, workspaceSelected, toggleFavorite,
        viewChanged, sectionToggled, refreshPressed, accessClicked, warningDismissed, credentialUsernameChanged,
        credentialDomainChanged, credentialPasswordChanged, credentialSelected, credentialStoreToggled,
        credentialCancelled, credentialSubmitted, useOtherCredentialRequested, linkOpened, updatePressed,
        checkUpdatePressed, panelToggled, workspaceSwitchOpened, workspaceSwitchClosed, workspaceQueryChanged,
        darkModeChanged, preferencesOpened, preferencesClosed, themeSelected, languageSelected, retinaDefaultToggled,
        credentialsOpened, credentialsClosed, credentialsRetryPressed, changePasswordOpened, changePasswordClosed,
        changePasswordChanged, changePasswordConfirmChanged, changePasswordSubmitted, removeCredentialRequested,
        removeCredentialCancelled, removeCredentialConfirmed, newKeyOpened, newKeyClosed, newKeyUsernameChanged,
        newKeyPrivateKeyChanged, newKeyPassphraseChanged, newKeySubmitted>;
    Value value;

    // The case is moved into place in action_case.cpp, as the engine's actions are.
    template <state::case_of<Value> C>
    Action(C action) : Action(state::case_index<C, Value>, &action) {}

    // Compiled once, in action.cpp: copying, destroying or comparing a variant of fifty cases costs
    // every file that does it seconds.
    Action(const Action&);
    Action(Action&&) noexcept;
    Action& operator=(const Action&);
    Action& operator=(Action&&) noexcept;
    ~Action();

    bool operator==(const Action&) const;

private:
    Action(std::size_t index, void* source);
};

}  // namespace ombrivale::interface
