#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/access.h"
#include "api/credential/records.h"
#include "api/records.h"
#include "i18n/i18n.h"
#include "local_state/preferences.h"
#include "state/cases.h"
#include "state/dialogs.h"
#include "state/secret_text.h"
#include "state/sections.h"
#include "state/shared.h"
#include "state/state.h"
#include "state/update_notice.h"

// What the desktop user interface receives: one complete Snapshot of the catalog engine's state
// after every change, with the records inside it. Field and case names are the user interface's
// own (lower camel case); the shared records (User, Preferences, StoredCredential, UpdateNotice...)
// keep their owners' names.
//
// A snapshot is a value that no one changes once it is made, and copying it is cheap: the catalog's
// items and their icon images are shared with the engine's state, never copied, and typed secrets
// stay in their one wiping buffer (state::SecretText). The engine builds a new item whenever one
// changes, so a snapshot already handed out keeps showing what it was made from.
namespace ombrivale::interface {

using api::User;
using api::credential::SavedCredential;
using api::credential::StoredCredential;
using state::KeyDialogMode;
using state::SecretText;
using state::UpdateNotice;

// Where the catalog stands.
struct Status {
    struct loggedOut {
        bool operator==(const loggedOut&) const = default;
    };
    // `url` once the identity provider's authorization page is known.
    struct loggingIn {
        std::optional<std::string> url;
        bool operator==(const loggingIn&) const = default;
    };
    struct loading {
        bool operator==(const loading&) const = default;
    };
    struct ready {
        bool operator==(const ready&) const = default;
    };
    struct error {
        std::string message;
        // A library could not be opened; `message` names it.
        bool libraryMissing = false;
        bool operator==(const error&) const = default;
    };

    using Value = std::variant<loggedOut, loggingIn, loading, ready, error>;
    Value value;

    Status() = default;
    template <state::case_of<Value> C>
    Status(C status) : value(std::move(status)) {}

    bool operator==(const Status&) const = default;
};

// Where the stored-credential list stands.
struct CredentialsStatus {
    struct loading {
        bool operator==(const loading&) const = default;
    };
    struct ready {
        bool operator==(const ready&) const = default;
    };
    // The workspace keeps no stored credentials; the list is empty.
    struct notConfigured {
        bool operator==(const notConfigured&) const = default;
    };
    struct error {
        std::string message;
        bool operator==(const error&) const = default;
    };

    using Value = std::variant<loading, ready, notConfigured, error>;
    Value value;

    CredentialsStatus() = default;
    template <state::case_of<Value> C>
    CredentialsStatus(C status) : value(std::move(status)) {}

    bool operator==(const CredentialsStatus&) const = default;
};

// An access icon: the image, shared with the engine and every other snapshot.
struct Icon {
    state::Shared<std::string> data;
    // "image/png" for a converted SVG, else the type the service sent.
    std::string mime;

    bool operator==(const Icon&) const = default;
};

// One access as the catalog shows it.
struct AccessItem {
    // What accessClicked, toggleFavorite and useOtherCredentialRequested send back.
    std::string id;
    std::string name;
    api::ConnectionKind kind = api::ConnectionKind::Desktop;
    bool online = false;
    bool favorite = false;
    std::optional<Icon> icon;

    static AccessItem of(const state::Item& item);

    bool operator==(const AccessItem&) const = default;
};

// A section's accesses in display order. They stay in the engine's shared catalog until read: each
// AccessItem is made when it is asked for, so a snapshot of fifty thousand accesses costs their
// positions, not copies of their texts.
class AccessItems {
public:
    AccessItems() = default;
    explicit AccessItems(state::ItemSelection items) : items_(std::move(items)) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    AccessItem operator[](std::size_t at) const { return AccessItem::of(items_[at]); }
    // The access's id, read in place.
    std::string_view id(std::size_t at) const { return items_[at].access.id; }
    // Equal in two snapshots for an item that did not change: the engine builds a new item for every
    // change (a favourite, an icon). Compare only while both snapshots are held, so that a freed
    // item's address cannot come back for another.
    const void* identity(std::size_t at) const { return &items_[at]; }
    state::IndexIterator<AccessItems, AccessItem> begin() const { return {this, 0}; }
    state::IndexIterator<AccessItems, AccessItem> end() const { return {this, size()}; }

    bool operator==(const AccessItems& other) const;

private:
    state::ItemSelection items_;
};

// One section of the catalog.
struct SectionSnapshot {
    // "favorites", "others" or "category:" and the category's id; sectionToggled sends it back.
    std::string key;
    // Absent when the catalog shows a single section.
    std::optional<std::string> title;
    bool collapsed = false;
    AccessItems items;

    bool operator==(const SectionSnapshot&) const = default;
};

// A workspace in the account panel and the switcher.
struct WorkspaceItem {
    // What workspaceSelected sends back.
    std::string alias;
    // Its name, or its alias when it has none.
    std::string label;

    static WorkspaceItem of(const api::Workspace& workspace);

    bool operator==(const WorkspaceItem&) const = default;
};

// A launch with a stored credential under way.
struct ConnectingAs {
    std::string accessId;
    // "DOMAIN\user", or the user name alone.
    std::string identity;

    bool operator==(const ConnectingAs&) const = default;
};

// The credential prompt shown before a connection.
struct CredentialDialog {
    std::string accessId;
    // Absent while being fetched; empty when there are none or fetching them failed.
    std::optional<std::vector<StoredCredential>> stored;
    bool storeAvailable = false;
    // Absent when the user types a credential.
    std::optional<std::string> selectedId;
    std::string username;
    std::string domain;
    SecretText password;
    bool store = false;
    // Already translated: storing, or updating the stored credential the service refused.
    std::string storeLabel;
    std::optional<std::string> error;
    // The submit button is enabled by this alone.
    bool canSubmit = false;

    bool operator==(const CredentialDialog&) const = default;
};

// Changing a stored password.
struct ChangePasswordDialog {
    std::string credentialId;
    std::string username;
    std::string domain;
    SecretText password;
    SecretText confirm;
    // The last submission was refused (empty, or different from the confirmation).
    bool mismatch = false;
    bool submitting = false;

    bool operator==(const ChangePasswordDialog&) const = default;
};

// Importing or generating a key pair.
struct NewKeyDialog {
    KeyDialogMode mode = KeyDialogMode::Paste;
    std::string username;
    SecretText privateKey;
    SecretText passphrase;
    bool submitting = false;
    // What the service saved, once it has answered.
    std::optional<SavedCredential> result;

    bool operator==(const NewKeyDialog&) const = default;
};

// Everything the user interface shows, complete at every delivery.
struct Snapshot {
    Status status;
    // The catalog search by which `sections` is filtered.
    std::string search;
    std::vector<SectionSnapshot> sections;
    // No section holds an access.
    bool empty = true;
    std::optional<WorkspaceItem> currentWorkspace;
    std::vector<WorkspaceItem> switchRecent;
    std::vector<WorkspaceItem> switchResults;
    // Present exactly while the switcher is open.
    std::optional<std::string> workspaceQuery;
    std::optional<std::string> notice;
    std::optional<std::string> warning;
    std::optional<CredentialDialog> credentialDialog;
    std::optional<ConnectingAs> connectingAs;
    std::optional<UpdateNotice> updateNotice;
    // A check for an update that the user asked for is under way: its answer, an update or none,
    // can be told as it comes.
    bool updateChecking = false;
    bool panelOpen = false;
    bool prefsOpen = false;
    User user;
    std::string initials;
    // The theme's choice, or under the system theme the appearance last reported.
    bool dark = false;
    local_state::Preferences preferences;
    // Resolved: Pt or En, never System.
    i18n::Language language = i18n::Language::Pt;
    std::string version;
    bool credentialsOpen = false;
    CredentialsStatus credentialsStatus;
    std::vector<StoredCredential> credentials;
    std::optional<ChangePasswordDialog> changePasswordDialog;
    std::optional<StoredCredential> removeCredentialConfirm;
    std::optional<NewKeyDialog> newKeyDialog;

    // An empty snapshot; the special members and the comparison are compiled once, in snapshot.cpp.
    Snapshot();
    Snapshot(const Snapshot&);
    Snapshot(Snapshot&&) noexcept;
    Snapshot& operator=(const Snapshot&);
    Snapshot& operator=(Snapshot&&) noexcept;
    ~Snapshot();

    // The snapshot of the state. Reads the state only, and never fails.
    static Snapshot of(const state::State& state);

    bool operator==(const Snapshot&) const;
};

}  // namespace ombrivale::interface
