#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/records.h"
#include "deep_link/deep_link.h"
#include "i18n/i18n.h"
#include "local_state/preferences.h"
#include "state/cases.h"
#include "state/dialogs.h"
#include "state/item_list.h"
#include "state/update_notice.h"

// The desktop application's catalog engine: one state, changed only by `update` (state/update.h)
// on the runtime's thread. Everything here is plain data that the user interface's snapshot reads.
namespace ombrivale::state {

// What a retry repeats after a failed session or load step.
struct RetryKind {
    // Start the browser login again.
    struct Login {
        bool operator==(const Login&) const = default;
    };
    // Resume the stored session again.
    struct Resume {
        bool operator==(const Resume&) const = default;
    };
    // Reload the user and the workspaces.
    struct Context {
        bool operator==(const Context&) const = default;
    };
    // Reload that workspace's catalog.
    struct Workspace {
        std::string alias;
        bool operator==(const Workspace&) const = default;
    };

    using Value = std::variant<Login, Resume, Context, Workspace>;
    Value value;

    RetryKind() = default;
    template <case_of<Value> C>
    RetryKind(C kind) : value(std::move(kind)) {}

    bool operator==(const RetryKind&) const = default;
};

// Where the main window stands.
struct Status {
    struct LoggedOut {
        bool operator==(const LoggedOut&) const = default;
    };
    // A browser login is under way; `url` once the authorization address is known.
    struct LoggingIn {
        std::optional<std::string> url;
        bool operator==(const LoggingIn&) const = default;
    };
    // The user, the workspaces or a catalog are being fetched.
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    // The current workspace's catalog (or no workspace at all) is shown.
    struct Ready {
        bool operator==(const Ready&) const = default;
    };
    struct Error {
        std::string message;
        RetryKind retry;
        // A library could not be opened: the installation is broken, retrying cannot mend it, and
        // `message`, which names the library, is worth showing.
        bool library_missing = false;
        bool operator==(const Error&) const = default;
    };

    using Value = std::variant<LoggedOut, LoggingIn, Loading, Ready, Error>;
    Value value;

    Status() = default;
    template <case_of<Value> C>
    Status(C status) : value(std::move(status)) {}

    bool operator==(const Status&) const = default;
};

// A section of the catalog as shown: a struct of this namespace, defined with the sections and search.
struct SectionView;
// Which items each section shows, worked out from the catalog, its favourites and the search.
struct SectionRouting;

// The sections last worked out and what from (see State::sections). A cache, not part of the value:
// any two compare equal.
struct SectionsMemo {
    std::shared_ptr<const SectionRouting> routing;

    bool operator==(const SectionsMemo&) const { return true; }
};

// Everything the catalog window, the credential prompt, the credentials window, the account panel
// and the settings window show. Owned by one thread, never shared; a default-built State is the
// initial one. `reset_session` keeps `update_notice`, `recent`, `preferences`, `dark` and `lang`,
// and moves `session_seq` on; everything else starts afresh.
struct State {
    Status status;
    // The signed-in user's provisioned workspaces, in the service's order.
    std::vector<api::Workspace> workspaces;
    // The workspace whose catalog is shown or being loaded.
    std::optional<std::string> current_workspace;
    // The catalog search, as typed.
    std::string search;
    Items items;
    // An information line for the signed-out screen: a link waits for the login, a logout failed.
    std::optional<std::string> notice;
    // The one dismissable warning banner; a newer warning replaces the older.
    std::optional<std::string> warning;
    std::optional<CredentialDialog> credential_dialog;
    std::optional<ConnectingAs> connecting_as;
    // An access link waiting for the login, the workspace list or a catalog.
    std::optional<deep_link::Link> pending_link;
    std::optional<UpdateNotice> update_notice;
    // A check for an update that the user asked for is not answered yet.
    bool update_check_asked = false;
    api::User user;
    // Present while the workspace switcher is open: its search text.
    std::optional<std::string> workspace_query;
    // Workspace aliases, most recent first, at most 3.
    std::vector<std::string> recent;
    local_state::Preferences preferences;
    CredentialsStatus credentials_status;
    // The current workspace's stored credentials, for the credentials window.
    std::vector<StoredCredential> credentials;
    std::optional<ChangePasswordDialog> change_password;
    // The stored credential whose removal awaits confirmation.
    std::optional<StoredCredential> remove_confirm;
    std::optional<NewKeyDialog> new_key;
    // The latest session launch; only an outcome carrying this number is applied.
    std::uint64_t launch_seq = 0;
    // The session that background work belongs to: moved on by every logout, forced login, browser
    // login started or cancelled. Each effect that answers carries it (and, where the answer
    // concerns one workspace, the workspace alias); an answer carrying another one is stale and
    // changes nothing, so a late result never puts a previous session's data back on screen.
    std::uint64_t session_seq = 0;
    // The account panel.
    bool panel_open = false;
    // The system appearance is dark, as the user interface last reported.
    bool dark = false;
    // The settings window.
    bool prefs_open = false;
    // The credentials window.
    bool credentials_open = false;
    // The language every text is built in; never System.
    i18n::Language lang = i18n::resolve(i18n::Language::System);

    // The initial state. Copying, moving, destroying and comparing a State are compiled once, in
    // state.cpp, not in every file that holds one.
    State();
    State(const State&);
    State(State&&) noexcept;
    State& operator=(const State&);
    State& operator=(State&&) noexcept;
    ~State();

    // Seeding at start, from the state file.
    void seed_current_workspace(std::optional<std::string> alias);
    // Also resolves `lang` from the preferred language.
    void seed_preferences(local_state::Preferences preferences);

    // Read-only views for the user interface, derived anew on each call and defined with the
    // sections and search: the sections as shown (items borrowed from `items`), whether no item
    // passes the search, the user's initials, and the workspace switcher's recent workspaces and
    // search results (pointers into `workspaces`, never null).
    std::vector<SectionView> sections() const;
    bool is_empty() const;
    std::string initials() const;
    std::vector<const api::Workspace*> switch_recent() const;
    std::vector<const api::Workspace*> switch_results() const;

    // The alias effects carry: the current workspace's, or the empty text without one.
    const std::string& workspace() const;
    // The first item whose access has this id (byte equality), or none.
    const Item* find_item(std::string_view id) const;
    // Whether an answer tagged with this session and workspace belongs to what is shown now.
    bool is_current(std::uint64_t session, std::string_view workspace) const;

    bool operator==(const State&) const;

private:
    // The routing of the current catalog, favourites and search, kept from the last call while they
    // stay the same objects: a snapshot after an icon or a favourite reads none of the other items.
    // Like the rest of the state, it is touched by the state's one thread only.
    const SectionRouting& routing() const;
    mutable SectionsMemo sections_memo_;
};

}  // namespace ombrivale::state
