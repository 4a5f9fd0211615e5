#pragma once

#include <QtQmlIntegration/qqmlintegration.h>

#include "interface/snapshot.h"
#include "model/keyed_list_model.h"

namespace ombrivale::desktop {

struct CredentialEntry {
    interface::StoredCredential credential;
    i18n::Language language = i18n::Language::System;
};

// The credentials manager's rows, one per stored credential of the latest snapshot, keyed by id.
class CredentialRowsModel : public KeyedListModel<CredentialEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the credentials manager owns its rows")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        UsernameRole,
        // The domain, or the no-domain note.
        DomainRole,
        HasDomainRole,
        KindRole,
        // The public key of a key credential, or empty.
        PublicKeyRole,
        FingerprintRole,
        LastUsedRole,
        ChangePasswordRole,
        // What screen readers call the row's buttons, each naming the credential.
        ChangePasswordNameRole,
        RemoveNameRole,
    };

    using KeyedListModel::KeyedListModel;

    // The snapshot's credentials; none while the manager is closed.
    void show(const interface::Snapshot* snapshot);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<RowKey> keys_;
};

}  // namespace ombrivale::desktop
