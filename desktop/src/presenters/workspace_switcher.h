#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "interface/snapshot.h"
#include "presenters/text_ref.h"
#include "rules/keyed_changes.h"

// The workspace switcher's list: recent workspaces above all that match the query.
namespace ombrivale::desktop {

struct SwitcherRow {
    enum class Kind {
        // A section heading; `heading` absent for the heading-less section of a search.
        Heading,
        Workspace,
        // Nothing matches the query.
        NoResults,
    };
    Kind kind = Kind::Workspace;
    std::optional<TextRef> heading;
    // Workspace: which list and where in it.
    bool recent = false;
    std::size_t index = 0;

    bool operator==(const SwitcherRow&) const = default;
};

// With recent workspaces: "recent" then "all"; without (a search is under way): one section whose
// heading is empty, holding the matches or the no-results line.
std::vector<SwitcherRow> switcher_rows(const interface::Snapshot& snapshot);

const interface::WorkspaceItem& switcher_workspace(const interface::Snapshot& snapshot, const SwitcherRow& row);

RowKey switcher_row_key(const interface::Snapshot& snapshot, const SwitcherRow& row);

// The tooltip of a workspace row: its label, a middle dot and its alias.
std::string workspace_tooltip(const interface::WorkspaceItem& workspace);

}  // namespace ombrivale::desktop
