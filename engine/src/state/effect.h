#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "api/access.h"
#include "local_state/preferences.h"
#include "state/cases.h"
#include "state/secret_text.h"

namespace ombrivale::state {

// The one request to the outside world that a step of the reducer returns; the runtime carries it
// out and answers with the action named on each case. A `workspace` is the current workspace's
// alias, or the empty text without one. Where a case carries `session` (and `workspace`), the
// answer carries the same values back, so that the reducer can tell a stale answer; they lead the
// case, `workspace` (or the `alias` of LoadCatalog) first.
struct Effect {
    struct None {
        static constexpr std::string_view name = "None";
        bool operator==(const None&) const = default;
    };
    // Start a browser login, ending any one still pending. Answered by LoginStarted, later by
    // LoginFinished with `session`.
    struct StartLogin {
        static constexpr std::string_view name = "StartLogin";
        std::uint64_t session = 0;
        bool operator==(const StartLogin&) const = default;
    };
    // Stop waiting for the pending browser login (close its loopback listener). Answered by nothing.
    struct CancelLogin {
        static constexpr std::string_view name = "CancelLogin";
        bool operator==(const CancelLogin&) const = default;
    };
    // End the stored login. Answered by LogoutFinished.
    struct Logout {
        static constexpr std::string_view name = "Logout";
        bool operator==(const Logout&) const = default;
    };
    // Resume the stored login. Answered by LoginFinished, ResumeFailed or LoginNeeded.
    struct ResumeSession {
        static constexpr std::string_view name = "ResumeSession";
        std::uint64_t session = 0;
        bool operator==(const ResumeSession&) const = default;
    };
    // Fetch the user and the workspaces. Answered by UserLoaded, then WorkspacesLoaded.
    struct LoadContext {
        static constexpr std::string_view name = "LoadContext";
        std::uint64_t session = 0;
        bool operator==(const LoadContext&) const = default;
    };
    // Remember the workspace as current in the state file, fetch its catalog. Answered by
    // CatalogLoaded, whose `workspace` is this alias.
    struct LoadCatalog {
        static constexpr std::string_view name = "LoadCatalog";
        std::string alias;
        std::uint64_t session = 0;
        bool operator==(const LoadCatalog&) const = default;
    };
    // Answered by FavoriteSaved.
    struct SetFavorite {
        static constexpr std::string_view name = "SetFavorite";
        std::string workspace;
        std::uint64_t session = 0;
        std::string id;
        bool favorite = false;
        bool operator==(const SetFavorite&) const = default;
    };
    // Fetch and normalise an access's icon. Issued by the runtime after a catalog, never by the
    // reducer; the runtime fills `workspace` and `session` from the state. Answered by IconLoaded.
    struct LoadIcon {
        static constexpr std::string_view name = "LoadIcon";
        std::string workspace;
        std::uint64_t session = 0;
        std::string id;
        bool operator==(const LoadIcon&) const = default;
    };
    // Launch a session with a stored credential. Answered by LaunchFinished with `seq` and
    // `session`, later by CredentialRequested and CredentialLinked with `workspace` and `session`.
    struct OpenSession {
        static constexpr std::string_view name = "OpenSession";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        api::CredentialRef credential;
        std::uint64_t seq = 0;
        bool operator==(const OpenSession&) const = default;
    };
    // Launch a session with a typed credential. Answered as OpenSession.
    struct OpenSessionWithPassword {
        static constexpr std::string_view name = "OpenSessionWithPassword";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        std::string username;
        std::string domain;
        SecretText password;
        std::uint64_t seq = 0;
        bool store = false;
        bool operator==(const OpenSessionWithPassword&) const = default;
    };
    // Open the access in a terminal window. Answered by TerminalOpened.
    struct OpenTerminal {
        static constexpr std::string_view name = "OpenTerminal";
        std::string workspace;
        std::string access_id;
        bool operator==(const OpenTerminal&) const = default;
    };
    // List stored credentials for the prompt. Answered by DialogCredentialsLoaded.
    struct LoadDialogCredentials {
        static constexpr std::string_view name = "LoadDialogCredentials";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        bool operator==(const LoadDialogCredentials&) const = default;
    };
    // Bind a stored credential to the access. Answered by ConnectionCredentialSaved.
    struct SetConnectionCredential {
        static constexpr std::string_view name = "SetConnectionCredential";
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        api::CredentialRef credential;
        bool operator==(const SetConnectionCredential&) const = default;
    };
    // Download and verify `version`. Answered by UpdateStaged with the same version.
    struct StageUpdate {
        static constexpr std::string_view name = "StageUpdate";
        std::string version;
        bool operator==(const StageUpdate&) const = default;
    };
    // Ask the shell to quit; a staged update installs then.
    struct Quit {
        static constexpr std::string_view name = "Quit";
        bool operator==(const Quit&) const = default;
    };
    // Ask the shell to focus the workspace switcher's search field.
    struct FocusWorkspaceSearch {
        static constexpr std::string_view name = "FocusWorkspaceSearch";
        bool operator==(const FocusWorkspaceSearch&) const = default;
    };
    // Write the preferences to the state file; nothing answers.
    struct SavePreferences {
        static constexpr std::string_view name = "SavePreferences";
        local_state::Preferences preferences;
        bool operator==(const SavePreferences&) const = default;
    };
    // Answered by UpdateChecked.
    struct CheckUpdate {
        static constexpr std::string_view name = "CheckUpdate";
        bool operator==(const CheckUpdate&) const = default;
    };
    // The credentials window's list. Answered by CredentialsLoaded.
    struct LoadCredentials {
        static constexpr std::string_view name = "LoadCredentials";
        std::string workspace;
        std::uint64_t session = 0;
        bool operator==(const LoadCredentials&) const = default;
    };
    // Answered by ChangePasswordDone.
    struct ChangePassword {
        static constexpr std::string_view name = "ChangePassword";
        std::string workspace;
        std::uint64_t session = 0;
        std::string username;
        std::string domain;
        SecretText password;
        bool operator==(const ChangePassword&) const = default;
    };
    // Answered by NewKeyDone.
    struct ImportKey {
        static constexpr std::string_view name = "ImportKey";
        std::string workspace;
        std::uint64_t session = 0;
        std::string username;
        SecretText private_key;
        SecretText passphrase;
        bool operator==(const ImportKey&) const = default;
    };
    // Answered by NewKeyDone.
    struct GenerateKey {
        static constexpr std::string_view name = "GenerateKey";
        std::string workspace;
        std::uint64_t session = 0;
        std::string username;
        bool operator==(const GenerateKey&) const = default;
    };
    // Answered by RemoveCredentialDone.
    struct RemoveCredential {
        static constexpr std::string_view name = "RemoveCredential";
        std::string workspace;
        std::uint64_t session = 0;
        std::string credential_id;
        bool operator==(const RemoveCredential&) const = default;
    };

    using Value =
        std::variant<None, StartLogin, CancelLogin, Logout, ResumeSession, LoadContext, LoadCatalog, SetFavorite,
                     LoadIcon, OpenSession, OpenSessionWithPassword, OpenTerminal, LoadDialogCredentials,
                     SetConnectionCredential, StageUpdate, Quit, FocusWorkspaceSearch, SavePreferences, CheckUpdate,
                     LoadCredentials, ChangePassword, ImportKey, GenerateKey, RemoveCredential>;
    Value value;

    Effect();
    // The case is moved into place in effect.cpp, as an action's is.
    template <case_of<Value> C>
    Effect(C effect) : Effect(case_index<C, Value>, &effect) {}

    // Compiled once, in effect.cpp, as Action's are.
    Effect(const Effect&);
    Effect(Effect&&) noexcept;
    Effect& operator=(const Effect&);
    Effect& operator=(Effect&&) noexcept;
    ~Effect();

    // The effect's name, for logs and test failures; payloads are not shown (some hold secrets).
    std::string_view name() const;

    bool operator==(const Effect&) const;

private:
    Effect(std::size_t index, void* source);
};

std::ostream& operator<<(std::ostream& out, const Effect& effect);

}  // namespace ombrivale::state
