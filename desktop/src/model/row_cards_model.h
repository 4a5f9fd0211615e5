#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>
#include <QPointer>

#include "model/catalog_rows_model.h"

namespace ombrivale::desktop {

// The cards of one row of the catalog grid, one role per field, for the row's repeater: one place
// per grid column, whatever the row holds, so that a row view keeps its cards while the list reuses
// it for other rows (a heading, a section's last row); a place past the row's last card is not
// present. Only a change of the number of columns makes or removes cards.
class RowCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ombrivale::desktop::CatalogRowsModel* rows READ rows WRITE set_rows NOTIFY rowsChanged)
    Q_PROPERTY(int row READ row WRITE set_row NOTIFY rowChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    CatalogRowsModel* rows() const { return rows_; }
    void set_rows(CatalogRowsModel* rows);
    int row() const { return row_; }
    void set_row(int row);

    // The row view shows another row, which may have the same number as the one before.
    Q_INVOKABLE void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rowsChanged();
    void rowChanged();

private:
    void follow_columns();

    QPointer<CatalogRowsModel> rows_;
    int row_ = -1;
    int places_ = 0;
};

}  // namespace ombrivale::desktop
