/*
 * Serves the cards of one row of a CatalogRowsModel as a list of fixed width: the place count
 * follows the source's column count, and a change of source, of its data or of the row number
 * re-reads every place through card_data.
 */
#include "model/row_cards_model.h"

namespace ombrivale::desktop {

void RowCardsModel::set_rows(CatalogRowsModel* rows) {
    if (rows == rows_) return;
    // Drops every connection from the old source before taking the new one.
    if (rows_) disconnect(rows_, nullptr, this, nullptr);
    rows_ = rows;
    if (rows_) {
        connect(rows_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last) {
                    // Only a change covering this row refreshes: a change of rows 2 to 5 refreshes
                    // row 3, not row 7.
                    if (row_ >= first.row() && row_ <= last.row()) refresh();
                });
        connect(rows_, &CatalogRowsModel::columnsChanged, this, &RowCardsModel::follow_columns);
    }
    emit rowsChanged();
    follow_columns();
    refresh();
}

void RowCardsModel::set_row(int row) {
    if (row == row_) return;
    row_ = row;
    emit rowChanged();
    refresh();
}

void RowCardsModel::refresh() {
    if (places_ > 0) emit dataChanged(index(0), index(places_ - 1));
}

void RowCardsModel::follow_columns() {
    const int places = rows_ ? rows_->columns() : 0;
    // Places grow or shrink to the new count: 4 places and 3 columns removes place 3 only.
    if (places < places_) {
        beginRemoveRows({}, places, places_ - 1);
        places_ = places;
        endRemoveRows();
    } else if (places > places_) {
        beginInsertRows({}, places_, places - 1);
        places_ = places;
        endInsertRows();
    }
}

int RowCardsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : places_; }

QVariant RowCardsModel::data(const QModelIndex& index, int role) const {
    if (!rows_ || !index.isValid() || index.row() >= places_) return {};
    return rows_->card_data(row_, index.row(), role);
}

QHash<int, QByteArray> RowCardsModel::roleNames() const { return CatalogRowsModel::card_role_names(); }

}  // namespace ombrivale::desktop
