#include "interface/snapshot.h"

#include <algorithm>

#include "version.h"

namespace ombrivale::interface {

namespace {

Status status_of(const state::Status::LoggedOut&) { return Status::loggedOut{}; }
Status status_of(const state::Status::LoggingIn& status) { return Status::loggingIn{.url = status.url}; }
Status status_of(const state::Status::Loading&) { return Status::loading{}; }
Status status_of(const state::Status::Ready&) { return Status::ready{}; }
// What a retry would repeat stays with the engine.
Status status_of(const state::Status::Error& status) {
    return Status::error{.message = status.message, .libraryMissing = status.library_missing};
}

CredentialsStatus credentials_status_of(const state::CredentialsStatus::Loading&) {
    return CredentialsStatus::loading{};
}
CredentialsStatus credentials_status_of(const state::CredentialsStatus::Ready&) { return CredentialsStatus::ready{}; }
CredentialsStatus credentials_status_of(const state::CredentialsStatus::NotConfigured&) {
    return CredentialsStatus::notConfigured{};
}
CredentialsStatus credentials_status_of(const state::CredentialsStatus::Error& status) {
    return CredentialsStatus::error{.message = status.message};
}

std::vector<SectionSnapshot> sections_of(const state::State& state) {
    std::vector<SectionSnapshot> sections;
    for (state::SectionView& view : state.sections())
        sections.push_back({
            .key = view.section.key(),
            .title = std::move(view.title),
            .collapsed = view.collapsed,
            .items = AccessItems(std::move(view.items)),
        });
    return sections;
}

std::vector<WorkspaceItem> workspace_items(const std::vector<const api::Workspace*>& workspaces) {
    std::vector<WorkspaceItem> items;
    items.reserve(workspaces.size());
    for (const auto* workspace : workspaces) items.push_back(WorkspaceItem::of(*workspace));
    return items;
}

// Before the workspace list has arrived (or once it no longer holds the alias), the alias alone.
std::optional<WorkspaceItem> current_workspace_of(const state::State& state) {
    if (!state.current_workspace) return std::nullopt;
    const std::string& alias = *state.current_workspace;
    const auto listed = std::ranges::find(state.workspaces, alias, &api::Workspace::alias);
    if (listed == state.workspaces.end()) return WorkspaceItem{.alias = alias, .label = alias};
    return WorkspaceItem::of(*listed);
}

CredentialDialog credential_dialog_of(const state::CredentialDialog& dialog, i18n::Language lang) {
    return {
        .accessId = dialog.access_id,
        .stored = dialog.stored,
        .storeAvailable = dialog.store_available,
        .selectedId = dialog.selected_id,
        .username = dialog.username,
        .domain = dialog.domain,
        .password = dialog.password,
        .store = dialog.store,
        .storeLabel =
            i18n::t(lang, dialog.update_stored ? "dialogs.credential.updateStored" : "dialogs.credential.store"),
        .error = dialog.error,
        .canSubmit = dialog.can_submit(),
    };
}

ChangePasswordDialog change_password_dialog_of(const state::ChangePasswordDialog& dialog) {
    return {
        .credentialId = dialog.credential_id,
        .username = dialog.username,
        .domain = dialog.domain,
        .password = dialog.password,
        .confirm = dialog.confirm,
        .mismatch = dialog.mismatch,
        .submitting = dialog.submitting,
    };
}

NewKeyDialog new_key_dialog_of(const state::NewKeyDialog& dialog) {
    return {
        .mode = dialog.mode,
        .username = dialog.username,
        .privateKey = dialog.private_key,
        .passphrase = dialog.passphrase,
        .submitting = dialog.submitting,
        .result = dialog.result,
    };
}

bool dark_of(const state::State& state) {
    switch (state.preferences.theme) {
        case local_state::Theme::Dark: return true;
        case local_state::Theme::Light: return false;
        case local_state::Theme::System: break;
    }
    return state.dark;
}

template <class To, class From, class Convert>
std::optional<To> optional_of(const std::optional<From>& from, Convert convert) {
    if (!from) return std::nullopt;
    return convert(*from);
}

}  // namespace

AccessItem AccessItem::of(const state::Item& item) {
    const api::Access& access = item.access;
    std::optional<Icon> icon;
    if (item.icon) icon = Icon{.data = item.icon->bytes, .mime = item.icon->content_type};
    return {
        .id = access.id,
        .name = access.name,
        .kind = access.type,
        .online = access.online,
        .favorite = access.favorite,
        .icon = std::move(icon),
    };
}

bool AccessItems::operator==(const AccessItems& other) const { return std::ranges::equal(*this, other); }

WorkspaceItem WorkspaceItem::of(const api::Workspace& workspace) {
    return {.alias = workspace.alias, .label = state::workspace_label(workspace)};
}

Snapshot::Snapshot() = default;
Snapshot::Snapshot(const Snapshot&) = default;
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(const Snapshot&) = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;
Snapshot::~Snapshot() = default;
bool Snapshot::operator==(const Snapshot&) const = default;

Snapshot Snapshot::of(const state::State& state) {
    Snapshot snapshot;
    snapshot.status = std::visit([](const auto& status) { return status_of(status); }, state.status.value);
    snapshot.search = state.search;
    snapshot.sections = sections_of(state);
    snapshot.empty = state.is_empty();
    snapshot.currentWorkspace = current_workspace_of(state);
    snapshot.switchRecent = workspace_items(state.switch_recent());
    snapshot.switchResults = workspace_items(state.switch_results());
    snapshot.workspaceQuery = state.workspace_query;
    snapshot.notice = state.notice;
    snapshot.warning = state.warning;
    snapshot.credentialDialog = optional_of<CredentialDialog>(state.credential_dialog, [&](const auto& dialog) {
        return credential_dialog_of(dialog, state.lang);
    });
    snapshot.connectingAs = optional_of<ConnectingAs>(state.connecting_as, [](const auto& as) {
        return ConnectingAs{.accessId = as.access_id, .identity = as.identity};
    });
    snapshot.updateNotice = state.update_notice;
    snapshot.updateChecking = state.update_check_asked;
    snapshot.panelOpen = state.panel_open;
    snapshot.prefsOpen = state.prefs_open;
    snapshot.user = state.user;
    snapshot.initials = state.initials();
    snapshot.dark = dark_of(state);
    snapshot.preferences = state.preferences;
    snapshot.language = state.lang;
    snapshot.version = std::string(program_version);
    snapshot.credentialsOpen = state.credentials_open;
    snapshot.credentialsStatus =
        std::visit([](const auto& status) { return credentials_status_of(status); }, state.credentials_status.value);
    snapshot.credentials = state.credentials;
    snapshot.changePasswordDialog = optional_of<ChangePasswordDialog>(state.change_password, change_password_dialog_of);
    snapshot.removeCredentialConfirm = state.remove_confirm;
    snapshot.newKeyDialog = optional_of<NewKeyDialog>(state.new_key, new_key_dialog_of);
    return snapshot;
}

}  // namespace ombrivale::interface
