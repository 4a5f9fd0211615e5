#pragma once

#include <functional>
#include <span>
#include <vector>

#include <QAbstractListModel>

#include "presenters/keyed_changes.h"

namespace ombrivale::desktop {

// A list model that takes each new version of its rows as the fewest insertions, removals, moves
// and updates, so the views keep what they built for the rows that stay: their scroll position,
// open menus and keyboard focus survive a snapshot.
template <class Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

protected:
    using SameRow = std::function<bool(const Row& old_row, const Row& new_row)>;

    // `old_keys` name the current rows, `new_keys` the rows of `next`, and `same` tells whether an
    // old row shows what a new one does. Rows must stay readable through `data` while the changes
    // are applied: a row of either version may be asked for.
    void replace_rows(std::vector<Row> next, std::span<const RowKey> old_keys, std::span<const RowKey> new_keys,
                      const SameRow& same) {
        const auto changes = plan_list_changes(old_keys, new_keys, [&](std::size_t old_index, std::size_t new_index) {
            return same(rows_[old_index], next[new_index]);
        });
        if (!changes) {
            beginResetModel();
            rows_ = std::move(next);
            endResetModel();
            return;
        }
        std::vector<ListChange> updates;
        for (const ListChange& change : *changes) {
            const int first = static_cast<int>(change.first);
            const int last = static_cast<int>(change.last);
            switch (change.kind) {
                case ListChange::Kind::Remove:
                    beginRemoveRows({}, first, last);
                    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
                    endRemoveRows();
                    break;
                case ListChange::Kind::Insert:
                    beginInsertRows({}, first, last);
                    rows_.insert(rows_.begin() + first, next.begin() + first, next.begin() + last + 1);
                    endInsertRows();
                    break;
                case ListChange::Kind::Move: {
                    const int to = static_cast<int>(change.to);
                    beginMoveRows({}, first, first, {}, to);
                    Row moved = rows_[change.first];
                    rows_.erase(rows_.begin() + first);
                    rows_.insert(rows_.begin() + to, std::move(moved));
                    endMoveRows();
                    break;
                }
                case ListChange::Kind::Update:
                    updates.push_back(change);
                    break;
            }
        }
        rows_ = std::move(next);
        for (const ListChange& update : updates)
            emit dataChanged(index(static_cast<int>(update.first)), index(static_cast<int>(update.last)));
    }

    // Every row shows new content (the language changed, say).
    void refresh_all() {
        if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }

    std::vector<Row> rows_;
};

}  // namespace ombrivale::desktop
