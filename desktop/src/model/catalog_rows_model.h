#pragma once

#include <memory>

#include <QtQmlIntegration/qqmlintegration.h>

#include "interface/snapshot.h"
#include "model/keyed_list_model.h"
#include "presenters/catalog_rows.h"

namespace ombrivale::desktop {

class IconImages;

struct CatalogEntry {
    // The snapshot the row was laid out from; the model holds it while any row refers to it.
    const interface::Snapshot* snapshot = nullptr;
    CatalogRow row;
};

// The rows of the catalog list (headings and rows of cards) for the latest snapshot and the list's
// width, which decides how many grid columns fit.
class CatalogRowsModel : public KeyedListModel<CatalogEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the catalog model owns its rows")
    Q_PROPERTY(double width READ width WRITE set_width NOTIFY columnsChanged)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)

public:
    enum Role {
        // "header" or "cards".
        KindRole = Qt::UserRole + 1,
        TopGapRole,
        SectionKeyRole,
        TitleRole,
        CountRole,
        CollapsedRole,
        // The row's cards, as CardRecord values.
        CardsRole,
    };

    CatalogRowsModel(std::shared_ptr<IconImages> icons, QObject* parent = nullptr);

    void show(std::shared_ptr<const interface::Snapshot> snapshot);

    double width() const { return width_; }
    void set_width(double width);
    int columns() const { return columns_; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void columnsChanged();

private:
    void lay_out(std::shared_ptr<const interface::Snapshot> snapshot);

    std::shared_ptr<IconImages> icons_;
    std::shared_ptr<const interface::Snapshot> snapshot_;
    // The keys of the rows shown.
    std::vector<RowKey> keys_;
    double width_ = 0;
    int columns_ = 1;
};

}  // namespace ombrivale::desktop
