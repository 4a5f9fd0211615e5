#pragma once

#include <functional>
#include <span>
#include <vector>

#include <QAbstractListModel>

#include "rules/keyed_changes.h"

namespace ombrivale::desktop {

// A list model that takes each new version of its rows as the fewest insertions, removals, moves
// and updates, so the views keep what they built for the rows that stay: their scroll position,
// open menus and keyboard focus survive a snapshot.
template <class Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(front_.size() + back_.size());
    }

protected:
    using SameRow = std::function<bool(const Row& old_row, const Row& new_row)>;

    // The row at this index, also while changes are being applied.
    const Row& row(std::size_t at) const {
        return at < front_.size() ? front_[at] : back_[back_.size() - 1 - (at - front_.size())];
    }

    // `old_keys` name the current rows, `new_keys` the rows of `next`, and `same` tells whether an
    // old row shows what a new one does. Rows of either version stay readable through `row` while
    // the changes are applied.
    void replace_rows(std::vector<Row> next, std::span<const RowKey> old_keys, std::span<const RowKey> new_keys,
                      const SameRow& same) {
        const auto changes = plan_list_changes(old_keys, new_keys, [&](std::size_t old_index, std::size_t new_index) {
            return same(front_[old_index], next[new_index]);
        });
        if (!changes) {
            beginResetModel();
            front_ = std::move(next);
            endResetModel();
            return;
        }
        // The rows are split at the place being worked on: `front_` before it in order, `back_`
        // after it in reverse. A search can remove or bring back thousands of scattered ranges;
        // this way every row moves once, not once per range.
        std::vector<ListChange> updates;
        for (const ListChange& change : *changes) {
            const std::size_t first = change.first;
            const std::size_t last = change.last;
            switch (change.kind) {
                case ListChange::Kind::Remove:
                    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
                    split_at(last + 1);
                    front_.resize(first);
                    endRemoveRows();
                    break;
                case ListChange::Kind::Insert:
                    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
                    split_at(first);
                    front_.insert(front_.end(), next.begin() + first, next.begin() + last + 1);
                    endInsertRows();
                    break;
                case ListChange::Kind::Move: {
                    beginMoveRows({}, static_cast<int>(first), static_cast<int>(first), {},
                                  static_cast<int>(change.to));
                    split_at(change.to);
                    const auto moved = back_.end() - 1 - static_cast<std::ptrdiff_t>(first - change.to);
                    Row row = std::move(*moved);
                    back_.erase(moved);
                    front_.push_back(std::move(row));
                    endMoveRows();
                    break;
                }
                case ListChange::Kind::Update: updates.push_back(change); break;
            }
        }
        back_.clear();
        front_ = std::move(next);
        for (const ListChange& update : updates)
            emit dataChanged(index(static_cast<int>(update.first)), index(static_cast<int>(update.last)));
    }

    // Every row shows new content (the language changed, say).
    void refresh_all() {
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
    }

private:
    // Moves the split so that `front_` holds exactly the first `at` rows.
    void split_at(std::size_t at) {
        while (front_.size() > at) {
            back_.push_back(std::move(front_.back()));
            front_.pop_back();
        }
        while (front_.size() < at) {
            front_.push_back(std::move(back_.back()));
            back_.pop_back();
        }
    }

    std::vector<Row> front_;
    std::vector<Row> back_;
};

}  // namespace ombrivale::desktop
