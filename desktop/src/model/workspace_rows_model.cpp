/*
 * Lists the workspace switcher's rows for QML, each paired with the snapshot it came from: show
 * rebuilds them from a new snapshot and lets replace_rows keep or swap rows by key and same_row.
 */
#include "model/workspace_rows_model.h"

#include "model/records.h"
#include "presenters/account_panel.h"

namespace ombrivale::desktop {

namespace {

std::vector<RowKey> keys_of(const std::vector<SwitcherEntry>& entries) {
    std::vector<RowKey> keys;
    keys.reserve(entries.size());
    for (const SwitcherEntry& entry : entries) keys.push_back(switcher_row_key(*entry.snapshot, entry.row));
    return keys;
}

// Only a workspace row whose alias matches the current workspace is selected.
bool selected(const SwitcherEntry& entry) {
    const auto& current = entry.snapshot->currentWorkspace;
    return entry.row.kind == SwitcherRow::Kind::Workspace && current &&
           current->alias == switcher_workspace(*entry.snapshot, entry.row).alias;
}

bool same_row(const SwitcherEntry& was, const SwitcherEntry& now) {
    // Rows with the same key still differ when kind, heading or selection changed, such as a
    // workspace that just became current.
    if (was.row.kind != now.row.kind || was.row.heading != now.row.heading || selected(was) != selected(now))
        return false;
    // Other kinds need nothing more; a workspace also compares its whole item across the two
    // snapshots.
    if (now.row.kind != SwitcherRow::Kind::Workspace) return true;
    return switcher_workspace(*was.snapshot, was.row) == switcher_workspace(*now.snapshot, now.row);
}

WorkspaceRowsModel::RowKind row_kind(SwitcherRow::Kind kind) {
    using RowKind = WorkspaceRowsModel::RowKind;
    switch (kind) {
        case SwitcherRow::Kind::Heading: return RowKind::Heading;
        case SwitcherRow::Kind::NoResults: return RowKind::NoResults;
        case SwitcherRow::Kind::Workspace: return RowKind::Workspace;
    }
    return RowKind::Heading;
}

}  // namespace

void WorkspaceRowsModel::show(std::shared_ptr<const interface::Snapshot> snapshot) {
    // Keeps the old snapshot alive while the rows made from it are compared, and for the language
    // check.
    const std::shared_ptr<const interface::Snapshot> previous = snapshot_;
    snapshot_ = std::move(snapshot);
    std::vector<SwitcherEntry> next;
    // Dereferences the new snapshot, so show needs a non-null one.
    for (const SwitcherRow& row : switcher_rows(*snapshot_)) next.push_back({snapshot_.get(), row});
    std::vector<RowKey> new_keys = keys_of(next);
    replace_rows(std::move(next), keys_, new_keys, same_row);
    keys_ = std::move(new_keys);
    // A language change alters every text without changing keys or same_row's answer, so all rows
    // refresh.
    if (previous && previous->language != snapshot_->language) refresh_all();
}

int WorkspaceRowsModel::nextWorkspaceRow(int from, int step) const {
    // From 2 with step -1, rows 1 then 0 are checked; the first workspace row wins, else -1.
    if (step != 1 && step != -1) return -1;
    for (int at = from + step; at >= 0 && at < rowCount(); at += step)
        if (row(static_cast<std::size_t>(at)).row.kind == SwitcherRow::Kind::Workspace) return at;
    return -1;
}

QVariant WorkspaceRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SwitcherEntry& entry = row(static_cast<std::size_t>(index.row()));
    const SwitcherRow& shown = entry.row;
    if (role == KindRole) return static_cast<int>(row_kind(shown.kind));
    if (role == TextRole) {
        if (shown.kind == SwitcherRow::Kind::NoResults)
            return qt_text(translate(entry.snapshot->language, {"workspaceSwitch.noResults", {}}));
        return shown.heading ? qt_text(translate(entry.snapshot->language, *shown.heading)) : QString();
    }
    // Alias, label, chip, tooltip and selection exist only for workspace rows.
    if (shown.kind != SwitcherRow::Kind::Workspace) return {};
    const interface::WorkspaceItem& workspace = switcher_workspace(*entry.snapshot, shown);
    switch (role) {
        case AliasRole: return qt_text(workspace.alias);
        case LabelRole: return qt_text(shown_name(entry.snapshot->language, workspace.label));
        case ChipRole: return qt_text(chip_letter(workspace.label));
        case TooltipRole: return qt_text(workspace_tooltip(workspace));
        case SelectedRole: return selected(entry);
        default: return {};
    }
}

QHash<int, QByteArray> WorkspaceRowsModel::roleNames() const {
    return {{KindRole, "kind"}, {TextRole, "line"},       {AliasRole, "alias"},      {LabelRole, "label"},
            {ChipRole, "chip"}, {TooltipRole, "tooltip"}, {SelectedRole, "selected"}};
}

}  // namespace ombrivale::desktop
