#include "interface/snapshot.h"

#include <algorithm>

#include "version.h"

namespace ombrivale::interface {

namespace {

Status status_of(const state::Status::LoggedOut&) { return Status::loggedOut{}; }
Status status_of(const state::Status::LoggingIn& status) { return Status::loggingIn{status.url}; }
Status status_of(const state::Status::Loading&) { return Status::loading{}; }
Status status_of(const state::Status::Ready&) { return Status::ready{}; }
// What a retry would repeat stays with the engine.
Status status_of(const state::Status::Error& status) { return Status::error{status.message}; }

CredentialsStatus credentials_status_of(const state::CredentialsStatus::Loading&) { return CredentialsStatus::loading{}; }
CredentialsStatus credentials_status_of(const state::CredentialsStatus::Ready&) { return CredentialsStatus::ready{}; }
CredentialsStatus credentials_status_of(const state::CredentialsStatus::NotConfigured&) {
    return CredentialsStatus::notConfigured{};
}
CredentialsStatus credentials_status_of(const state::CredentialsStatus::Error& status) {
    return CredentialsStatus::error{status.message};
}

std::vector<SectionSnapshot> sections_of(const state::State& state) {
    std::vector<SectionSnapshot> sections;
    for (state::SectionView& view : state.sections())
        sections.push_back({view.section.key(), std::move(view.title), view.collapsed, AccessItems(std::move(view.items))});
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
    if (listed == state.workspaces.end()) return WorkspaceItem{alias, alias};
    return WorkspaceItem::of(*listed);
}

CredentialDialog credential_dialog_of(const state::CredentialDialog& dialog, i18n::Language lang) {
    return {dialog.access_id,
            dialog.stored,
            dialog.store_available,
            dialog.selected_id,
            dialog.username,
            dialog.domain,
            dialog.password,
            dialog.store,
            i18n::t(lang, dialog.update_stored ? "dialogs.credential.updateStored" : "dialogs.credential.store"),
            dialog.error,
            dialog.can_submit()};
}

ChangePasswordDialog change_password_dialog_of(const state::ChangePasswordDialog& dialog) {
    return {dialog.credential_id, dialog.username, dialog.domain, dialog.password,
            dialog.confirm,       dialog.mismatch, dialog.submitting};
}

NewKeyDialog new_key_dialog_of(const state::NewKeyDialog& dialog) {
    return {dialog.mode, dialog.username, dialog.private_key, dialog.passphrase, dialog.submitting, dialog.result};
}

bool dark_of(const state::State& state) {
    switch (state.preferences.theme) {
        case state::Theme::Dark:
            return true;
        case state::Theme::Light:
            return false;
        case state::Theme::System:
            break;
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
    if (item.icon) icon = Icon{item.icon->bytes, item.icon->content_type};
    return {access.id, access.name, access.type, access.online, access.favorite, std::move(icon)};
}

bool AccessItems::operator==(const AccessItems& other) const { return std::ranges::equal(*this, other); }

WorkspaceItem WorkspaceItem::of(const api::Workspace& workspace) {
    return {workspace.alias, state::workspace_label(workspace)};
}

Snapshot Snapshot::of(const state::State& state) {
    return {
        std::visit([](const auto& status) { return status_of(status); }, state.status.value),
        state.search,
        sections_of(state),
        state.is_empty(),
        current_workspace_of(state),
        workspace_items(state.switch_recent()),
        workspace_items(state.switch_results()),
        state.workspace_query,
        state.notice,
        state.warning,
        optional_of<CredentialDialog>(state.credential_dialog,
                                      [&](const auto& dialog) { return credential_dialog_of(dialog, state.lang); }),
        optional_of<ConnectingAs>(state.connecting_as,
                                  [](const auto& as) { return ConnectingAs{as.access_id, as.identity}; }),
        state.update_notice,
        state.panel_open,
        state.prefs_open,
        state.user,
        state.initials(),
        dark_of(state),
        state.preferences,
        state.lang,
        std::string(program_version),
        state.credentials_open,
        std::visit([](const auto& status) { return credentials_status_of(status); }, state.credentials_status.value),
        state.credentials,
        optional_of<ChangePasswordDialog>(state.change_password, change_password_dialog_of),
        state.remove_confirm,
        optional_of<NewKeyDialog>(state.new_key, new_key_dialog_of),
    };
}

}  // namespace ombrivale::interface
