/*
 * Lays out the workspace switcher's rows from the snapshot's recent and result lists. Each
 * workspace row keeps a list flag and an index rather than a copy, and switcher_workspace resolves
 * these against the same snapshot. Row keys keep the two sections apart by group, so a workspace
 * in both lists gets two keys.
 */
#include "presenters/workspace_switcher.h"

namespace ombrivale::desktop {

std::vector<SwitcherRow> switcher_rows(const interface::Snapshot& snapshot) {
    std::vector<SwitcherRow> rows;
    const bool with_recent = !snapshot.switchRecent.empty();
    if (with_recent) {
        rows.push_back({SwitcherRow::Kind::Heading, TextRef{"workspaceSwitch.recent", {}}, true, 0});
        for (std::size_t at = 0; at < snapshot.switchRecent.size(); ++at)
            rows.push_back({SwitcherRow::Kind::Workspace, std::nullopt, true, at});
    }
    std::optional<TextRef> all;
    if (with_recent) all = TextRef{"workspaceSwitch.all", {}};
    rows.push_back({SwitcherRow::Kind::Heading, std::move(all), false, 0});
    // Two recent workspaces and no results give the recent heading, two recent rows, the all
    // heading, then the no-results line.
    if (snapshot.switchResults.empty()) rows.push_back({SwitcherRow::Kind::NoResults, std::nullopt, false, 0});
    for (std::size_t at = 0; at < snapshot.switchResults.size(); ++at)
        rows.push_back({SwitcherRow::Kind::Workspace, std::nullopt, false, at});
    return rows;
}

const interface::WorkspaceItem& switcher_workspace(const interface::Snapshot& snapshot, const SwitcherRow& row) {
    return row.recent ? snapshot.switchRecent[row.index] : snapshot.switchResults[row.index];
}

RowKey switcher_row_key(const interface::Snapshot& snapshot, const SwitcherRow& row) {
    const std::string_view group = row.recent ? "recent" : "all";
    switch (row.kind) {
        // Parts 0, 1 and 2 keep a heading, the no-results line and a workspace apart within one
        // group.
        case SwitcherRow::Kind::Heading: return {group, {}, 0};
        case SwitcherRow::Kind::NoResults: return {group, {}, 1};
        case SwitcherRow::Kind::Workspace: break;
    }
    return {group, switcher_workspace(snapshot, row).alias, 2};
}

std::string workspace_tooltip(const interface::WorkspaceItem& workspace) {
    return workspace.label + " · " + workspace.alias;
}

}  // namespace ombrivale::desktop
