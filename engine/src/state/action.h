#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/access.h"
#include "api/records.h"
#include "deep_link/deep_link.h"
#include "i18n/i18n.h"
#include "local_state/preferences.h"
#include "session_launch/outcome.h"
#include "state/cases.h"
#include "state/dialogs.h"
#include "state/item.h"
#include "state/secret_text.h"
#include "state/update_notice.h"

namespace ombrivale::state {

// A service answer that is either the value or the error's text, shown as it comes.
template <class T>
using Answer = std::expected<T, std::string>;

// Everything that changes the state: the user's intentions, sent by the user interface, and the
// results of background work, sent by the runtime. Results of work done for a session carry the
// `session` (State::session_seq) of the effect they answer, and those about one workspace its
// `workspace` alias too: the reducer drops an answer whose session or workspace has moved on. Those
// two lead the case, `workspace` first, in actions and effects alike.
struct Action {
    struct LoginPressed {
        static constexpr std::string_view name = "LoginPressed";
        bool operator==(const LoginPressed&) const = default;
    };
    // StartLogin built its authorization address.
    struct LoginStarted {
        static constexpr std::string_view name = "LoginStarted";
        std::string url;
        bool operator==(const LoginStarted&) const = default;
    };
    struct CancelLogin {
        static constexpr std::string_view name = "CancelLogin";
        bool operator==(const CancelLogin&) const = default;
    };
    struct LogoutPressed {
        static constexpr std::string_view name = "LogoutPressed";
        bool operator==(const LogoutPressed&) const = default;
    };
    struct RetryPressed {
        static constexpr std::string_view name = "RetryPressed";
        bool operator==(const RetryPressed&) const = default;
    };
    struct SearchChanged {
        static constexpr std::string_view name = "SearchChanged";
        std::string query;
        bool operator==(const SearchChanged&) const = default;
    };
    struct WorkspaceSelected {
        static constexpr std::string_view name = "WorkspaceSelected";
        std::string alias;
        bool operator==(const WorkspaceSelected&) const = default;
    };
    struct ToggleFavorite {
        static constexpr std::string_view name = "ToggleFavorite";
        std::string id;
        bool operator==(const ToggleFavorite&) const = default;
    };
    struct ViewChanged {
        static constexpr std::string_view name = "ViewChanged";
        local_state::View view = local_state::View::Grid;
        bool operator==(const ViewChanged&) const = default;
    };
    struct SectionToggled {
        static constexpr std::string_view name = "SectionToggled";
        std::string key;
        bool operator==(const SectionToggled&) const = default;
    };
    struct RefreshPressed {
        static constexpr std::string_view name = "RefreshPressed";
        bool operator==(const RefreshPressed&) const = default;
    };
    // The resume, or an API call after its one retry, ended in LoginRequired.
    struct LoginNeeded {
        static constexpr std::string_view name = "LoginNeeded";
        std::uint64_t session = 0;
        bool operator==(const LoginNeeded&) const = default;
    };
    // ResumeSession failed for another reason.
    struct ResumeFailed {
        static constexpr std::string_view name = "ResumeFailed";
        std::uint64_t session = 0;
        std::string message;
        // A library the resume needed could not be opened; `message` says which.
        bool library_missing = false;
        bool operator==(const ResumeFailed&) const = default;
    };
    // The end of ResumeSession or of a browser login (StartLogin): no error on success.
    struct LoginFinished {
        static constexpr std::string_view name = "LoginFinished";
        std::uint64_t session = 0;
        std::optional<std::string> error;
        // A library the login needed could not be opened; `error` says which.
        bool library_missing = false;
        bool operator==(const LoginFinished&) const = default;
    };
    // The stored login has been ended; a logout always applies, whatever was in flight.
    struct LogoutFinished {
        static constexpr std::string_view name = "LogoutFinished";
        std::optional<std::string> error;
        bool operator==(const LogoutFinished&) const = default;
    };
    struct WorkspacesLoaded {
        static constexpr std::string_view name = "WorkspacesLoaded";
        std::uint64_t session = 0;
        Answer<std::vector<api::Workspace>> result;
        bool operator==(const WorkspacesLoaded&) const = default;
    };
    struct CatalogLoaded {
        static constexpr std::string_view name = "CatalogLoaded";
        // The alias of the LoadCatalog answered.
        std::string workspace;
        std::uint64_t session = 0;
        Answer<std::vector<api::Access>> result;
        bool operator==(const CatalogLoaded&) const = default;
    };
    struct FavoriteSaved {
        static constexpr std::string_view name = "FavoriteSaved";
        std::string workspace;
        std::uint64_t session = 0;
        std::string id;
        // The value asked for.
        bool favorite = false;
        bool ok = false;
        bool operator==(const FavoriteSaved&) const = default;
    };
    struct IconLoaded {
        static constexpr std::string_view name = "IconLoaded";
        std::string workspace;
        std::uint64_t session = 0;
        std::string id;
        std::optional<ItemIcon> icon;
        bool operator==(const IconLoaded&) const = default;
    };
    struct AccessClicked {
        static constexpr std::string_view name = "AccessClicked";
        std::string id;
        bool operator==(const AccessClicked&) const = default;
    };
    struct WarningDismissed {
        static constexpr std::string_view name = "WarningDismissed";
        bool operator==(const WarningDismissed&) const = default;
    };
    struct CredentialUsernameChanged {
        static constexpr std::string_view name = "CredentialUsernameChanged";
        std::string value;
        bool operator==(const CredentialUsernameChanged&) const = default;
    };
    struct CredentialDomainChanged {
        static constexpr std::string_view name = "CredentialDomainChanged";
        std::string value;
        bool operator==(const CredentialDomainChanged&) const = default;
    };
    struct CredentialPasswordChanged {
        static constexpr std::string_view name = "CredentialPasswordChanged";
        SecretText value;
        bool operator==(const CredentialPasswordChanged&) const = default;
    };
    // None returns to typing.
    struct CredentialSelected {
        static constexpr std::string_view name = "CredentialSelected";
        std::optional<std::string> credential_id;
        bool operator==(const CredentialSelected&) const = default;
    };
    struct CredentialStoreToggled {
        static constexpr std::string_view name = "CredentialStoreToggled";
        bool store = false;
        bool operator==(const CredentialStoreToggled&) const = default;
    };
    struct CredentialCancelled {
        static constexpr std::string_view name = "CredentialCancelled";
        bool operator==(const CredentialCancelled&) const = default;
    };
    struct CredentialSubmitted {
        static constexpr std::string_view name = "CredentialSubmitted";
        bool operator==(const CredentialSubmitted&) const = default;
    };
    // The stored credentials for the prompt; none when the workspace keeps no stored credentials.
    struct DialogCredentialsLoaded {
        static constexpr std::string_view name = "DialogCredentialsLoaded";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        Answer<std::optional<std::vector<StoredCredential>>> result;
        bool operator==(const DialogCredentialsLoaded&) const = default;
    };
    struct UseOtherCredentialRequested {
        static constexpr std::string_view name = "UseOtherCredentialRequested";
        std::string id;
        bool operator==(const UseOtherCredentialRequested&) const = default;
    };
    // The first reply of a session launch; `seq` and `session` as the launch effect carried them.
    struct LaunchFinished {
        static constexpr std::string_view name = "LaunchFinished";
        std::uint64_t session = 0;
        std::string access_id;
        LogonChoice logon;
        session_launch::SessionOutcome outcome;
        std::uint64_t seq = 0;
        bool operator==(const LaunchFinished&) const = default;
    };
    // A later reply line of a session launch: the session program asks for a credential.
    struct CredentialRequested {
        static constexpr std::string_view name = "CredentialRequested";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        std::string username;
        std::string domain;
        bool operator==(const CredentialRequested&) const = default;
    };
    // A later reply line of a session launch: the service bound this credential to the access.
    struct CredentialLinked {
        static constexpr std::string_view name = "CredentialLinked";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        api::CredentialRef credential;
        bool operator==(const CredentialLinked&) const = default;
    };
    // The text is ready to show.
    struct TerminalOpened {
        static constexpr std::string_view name = "TerminalOpened";
        std::optional<std::string> error;
        bool operator==(const TerminalOpened&) const = default;
    };
    struct ConnectionCredentialSaved {
        static constexpr std::string_view name = "ConnectionCredentialSaved";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        Answer<api::CredentialRef> result;
        bool operator==(const ConnectionCredentialSaved&) const = default;
    };
    // An access link, from the user interface or the command line at start.
    struct LinkOpened {
        static constexpr std::string_view name = "LinkOpened";
        deep_link::Link link;
        bool operator==(const LinkOpened&) const = default;
    };
    // A service minimum above the running version arrives as a mandatory notice.
    struct UpdateChecked {
        static constexpr std::string_view name = "UpdateChecked";
        std::optional<UpdateNotice> notice;
        bool operator==(const UpdateChecked&) const = default;
    };
    struct UpdatePressed {
        static constexpr std::string_view name = "UpdatePressed";
        bool operator==(const UpdatePressed&) const = default;
    };
    // The end of the StageUpdate of `version`.
    struct UpdateStaged {
        static constexpr std::string_view name = "UpdateStaged";
        std::string version;
        std::optional<std::string> error;
        bool operator==(const UpdateStaged&) const = default;
    };
    struct PanelToggled {
        static constexpr std::string_view name = "PanelToggled";
        bool operator==(const PanelToggled&) const = default;
    };
    struct UserLoaded {
        static constexpr std::string_view name = "UserLoaded";
        std::uint64_t session = 0;
        api::User user;
        bool operator==(const UserLoaded&) const = default;
    };
    struct WorkspaceSwitchOpened {
        static constexpr std::string_view name = "WorkspaceSwitchOpened";
        bool operator==(const WorkspaceSwitchOpened&) const = default;
    };
    struct WorkspaceSwitchClosed {
        static constexpr std::string_view name = "WorkspaceSwitchClosed";
        bool operator==(const WorkspaceSwitchClosed&) const = default;
    };
    struct WorkspaceQueryChanged {
        static constexpr std::string_view name = "WorkspaceQueryChanged";
        std::string query;
        bool operator==(const WorkspaceQueryChanged&) const = default;
    };
    struct DarkModeChanged {
        static constexpr std::string_view name = "DarkModeChanged";
        bool dark = false;
        bool operator==(const DarkModeChanged&) const = default;
    };
    struct PreferencesOpened {
        static constexpr std::string_view name = "PreferencesOpened";
        bool operator==(const PreferencesOpened&) const = default;
    };
    struct PreferencesClosed {
        static constexpr std::string_view name = "PreferencesClosed";
        bool operator==(const PreferencesClosed&) const = default;
    };
    struct ThemeSelected {
        static constexpr std::string_view name = "ThemeSelected";
        local_state::Theme theme = local_state::Theme::System;
        bool operator==(const ThemeSelected&) const = default;
    };
    struct LanguageSelected {
        static constexpr std::string_view name = "LanguageSelected";
        i18n::Language language = i18n::Language::System;
        bool operator==(const LanguageSelected&) const = default;
    };
    struct RetinaDefaultToggled {
        static constexpr std::string_view name = "RetinaDefaultToggled";
        bool enabled = false;
        bool operator==(const RetinaDefaultToggled&) const = default;
    };
    struct CheckUpdatePressed {
        static constexpr std::string_view name = "CheckUpdatePressed";
        bool operator==(const CheckUpdatePressed&) const = default;
    };
    struct CredentialsOpened {
        static constexpr std::string_view name = "CredentialsOpened";
        bool operator==(const CredentialsOpened&) const = default;
    };
    struct CredentialsClosed {
        static constexpr std::string_view name = "CredentialsClosed";
        bool operator==(const CredentialsClosed&) const = default;
    };
    struct CredentialsRetryPressed {
        static constexpr std::string_view name = "CredentialsRetryPressed";
        bool operator==(const CredentialsRetryPressed&) const = default;
    };
    // The window's list; none when the workspace keeps no stored credentials.
    struct CredentialsLoaded {
        static constexpr std::string_view name = "CredentialsLoaded";
        std::string workspace;
        std::uint64_t session = 0;
        Answer<std::optional<std::vector<StoredCredential>>> result;
        bool operator==(const CredentialsLoaded&) const = default;
    };
    struct ChangePasswordOpened {
        static constexpr std::string_view name = "ChangePasswordOpened";
        std::string credential_id;
        bool operator==(const ChangePasswordOpened&) const = default;
    };
    struct ChangePasswordClosed {
        static constexpr std::string_view name = "ChangePasswordClosed";
        bool operator==(const ChangePasswordClosed&) const = default;
    };
    struct ChangePasswordChanged {
        static constexpr std::string_view name = "ChangePasswordChanged";
        SecretText value;
        bool operator==(const ChangePasswordChanged&) const = default;
    };
    struct ChangePasswordConfirmChanged {
        static constexpr std::string_view name = "ChangePasswordConfirmChanged";
        SecretText value;
        bool operator==(const ChangePasswordConfirmChanged&) const = default;
    };
    struct ChangePasswordSubmitted {
        static constexpr std::string_view name = "ChangePasswordSubmitted";
        bool operator==(const ChangePasswordSubmitted&) const = default;
    };
    // No error on success.
    struct ChangePasswordDone {
        static constexpr std::string_view name = "ChangePasswordDone";
        std::string workspace;
        std::uint64_t session = 0;
        std::optional<std::string> error;
        bool operator==(const ChangePasswordDone&) const = default;
    };
    struct RemoveCredentialRequested {
        static constexpr std::string_view name = "RemoveCredentialRequested";
        std::string credential_id;
        bool operator==(const RemoveCredentialRequested&) const = default;
    };
    struct RemoveCredentialCancelled {
        static constexpr std::string_view name = "RemoveCredentialCancelled";
        bool operator==(const RemoveCredentialCancelled&) const = default;
    };
    struct RemoveCredentialConfirmed {
        static constexpr std::string_view name = "RemoveCredentialConfirmed";
        bool operator==(const RemoveCredentialConfirmed&) const = default;
    };
    // No error on success.
    struct RemoveCredentialDone {
        static constexpr std::string_view name = "RemoveCredentialDone";
        std::string workspace;
        std::uint64_t session = 0;
        std::optional<std::string> error;
        bool operator==(const RemoveCredentialDone&) const = default;
    };
    struct NewKeyOpened {
        static constexpr std::string_view name = "NewKeyOpened";
        KeyDialogMode mode = KeyDialogMode::Paste;
        bool operator==(const NewKeyOpened&) const = default;
    };
    struct NewKeyClosed {
        static constexpr std::string_view name = "NewKeyClosed";
        bool operator==(const NewKeyClosed&) const = default;
    };
    struct NewKeyUsernameChanged {
        static constexpr std::string_view name = "NewKeyUsernameChanged";
        std::string value;
        bool operator==(const NewKeyUsernameChanged&) const = default;
    };
    struct NewKeyPrivateKeyChanged {
        static constexpr std::string_view name = "NewKeyPrivateKeyChanged";
        SecretText value;
        bool operator==(const NewKeyPrivateKeyChanged&) const = default;
    };
    struct NewKeyPassphraseChanged {
        static constexpr std::string_view name = "NewKeyPassphraseChanged";
        SecretText value;
        bool operator==(const NewKeyPassphraseChanged&) const = default;
    };
    struct NewKeySubmitted {
        static constexpr std::string_view name = "NewKeySubmitted";
        bool operator==(const NewKeySubmitted&) const = default;
    };
    // The answer of ImportKey or GenerateKey.
    struct NewKeyDone {
        static constexpr std::string_view name = "NewKeyDone";
        std::string workspace;
        std::uint64_t session = 0;
        Answer<SavedCredential> result;
        bool operator==(const NewKeyDone&) const = default;
    };

    using Value =
        std::variant<LoginPressed, LoginStarted, CancelLogin, LogoutPressed, RetryPressed, SearchChanged,
                     WorkspaceSelected, ToggleFavorite, ViewChanged, SectionToggled, RefreshPressed, LoginNeeded,
                     ResumeFailed, LoginFinished, LogoutFinished, WorkspacesLoaded, CatalogLoaded, FavoriteSaved,
                     IconLoaded, AccessClicked, WarningDismissed, CredentialUsernameChanged, CredentialDomainChanged,
                     CredentialPasswordChanged, CredentialSelected, CredentialStoreToggled, CredentialCancelled,
                     CredentialSubmitted, DialogCredentialsLoaded, UseOtherCredentialRequested, LaunchFinished,
                     CredentialRequested, CredentialLinked, TerminalOpened, ConnectionCredentialSaved, LinkOpened,
                     UpdateChecked, UpdatePressed, UpdateStaged, PanelToggled, UserLoaded, WorkspaceSwitchOpened,
                     WorkspaceSwitchClosed, WorkspaceQueryChanged, DarkModeChanged, PreferencesOpened,
                     PreferencesClosed, ThemeSelected, LanguageSelected, RetinaDefaultToggled, CheckUpdatePressed,
                     CredentialsOpened, CredentialsClosed, CredentialsRetryPressed, CredentialsLoaded,
                     ChangePasswordOpened, ChangePasswordClosed, ChangePasswordChanged, ChangePasswordConfirmChanged,
                     ChangePasswordSubmitted, ChangePasswordDone, RemoveCredentialRequested, RemoveCredentialCancelled,
                     RemoveCredentialConfirmed, RemoveCredentialDone, NewKeyOpened, NewKeyClosed, NewKeyUsernameChanged,
                     NewKeyPrivateKeyChanged, NewKeyPassphraseChanged, NewKeySubmitted, NewKeyDone>;
    Value value;

    // Building the variant in place would instantiate the destruction of every case in each file
    // that makes an action: the case is moved into place in action_case.cpp instead.
    template <case_of<Value> C>
    Action(C action) : Action(case_index<C, Value>, &action) {}

    // Copying, moving, destroying and comparing a variant of this many cases costs every file that
    // does it seconds of compiling: they are compiled once, in action.cpp and action_copy.cpp.
    Action(const Action&);
    Action(Action&&) noexcept;
    Action& operator=(const Action&);
    Action& operator=(Action&&) noexcept;
    ~Action();

    // The action's name, for logs and test failures; payloads are not shown (some hold secrets).
    std::string_view name() const;

    bool operator==(const Action&) const;

private:
    // Takes the case of alternative `index` that `source` points to.
    Action(std::size_t index, void* source);
};

std::ostream& operator<<(std::ostream& out, const Action& action);

}  // namespace ombrivale::state
