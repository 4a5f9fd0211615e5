#pragma once

#include <memory>

#include <QtQmlIntegration/qqmlintegration.h>

#include "interface/snapshot.h"
#include "model/keyed_list_model.h"
#include "presenters/workspace_switcher.h"

namespace ombrivale::desktop {

struct SwitcherEntry {
    const interface::Snapshot* snapshot = nullptr;
    SwitcherRow row;
};

// The workspace switcher's rows for the latest snapshot: headings, workspaces (the current one
// selected) and the no-results line.
class WorkspaceRowsModel : public KeyedListModel<SwitcherEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the catalog model owns its rows")

public:
    enum class RowKind { Heading, Workspace, NoResults };
    Q_ENUM(RowKind)

    enum Role {
        // A RowKind.
        KindRole = Qt::UserRole + 1,
        // A heading's text (empty for the heading-less section of a search), or the no-results line.
        TextRole,
        AliasRole,
        LabelRole,
        ChipRole,
        TooltipRole,
        SelectedRole,
    };

    using KeyedListModel::KeyedListModel;

    void show(std::shared_ptr<const interface::Snapshot> snapshot);

    // The arrow keys step over headings and the no-results line: the first workspace row after
    // `from` (step 1) or before it (step -1), or -1 when there is none.
    Q_INVOKABLE int nextWorkspaceRow(int from, int step) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::shared_ptr<const interface::Snapshot> snapshot_;
    // The keys of the rows shown.
    std::vector<RowKey> keys_;
};

}  // namespace ombrivale::desktop
