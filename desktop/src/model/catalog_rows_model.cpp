/*
 * Serves the catalog's rows to a QML list; each row is a heading or a run of cards, laid out from
 * a snapshot at the current column count. When a snapshot or column count changes, lay_out plans
 * the old-to-new changes and emits removals and insertions one at a time. Meanwhile `locate`
 * answers each index from pieces of new rows, kept old rows, or old rows not yet reached, so views
 * reading mid-change see a list matching the signals sent so far. Updates are emitted once the new
 * rows take over. The cursor follows every layout.
 */
#include "model/catalog_rows_model.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "model/icon_images.h"
#include "model/records.h"
#include "presenters/access_card.h"
#include "presenters/text_ref.h"

namespace ombrivale::desktop {

namespace {

QString translated(i18n::Language language, const TextRef& text) { return qt_text(translate(language, text)); }

using Field = std::pair<CatalogRowsModel::Role, QVariant>;

// The fields of a card in the array that holds them in the order of their roles, each put by its role.
CatalogRowsModel::CardFields by_role(std::initializer_list<Field> fields) {
    CatalogRowsModel::CardFields in_order;
    for (const auto& [role, value] : fields)
        in_order.at(static_cast<std::size_t>(role - CatalogRowsModel::PresentRole)) = value;
    return in_order;
}

// The fields of an access card; without an access (past a row's last card), their empty values.
CatalogRowsModel::CardFields card_fields(const interface::AccessItem* item, i18n::Language language,
                                         IconImages& icons) {
    using Model = CatalogRowsModel;
    // Rows can hold fewer cards than columns; the empty places answer with these blanks and full
    // opacity.
    if (!item)
        return by_role({{Model::PresentRole, false},
                        {Model::AccessIdRole, QString()},
                        {Model::NameRole, QString()},
                        {Model::BadgeRole, QString()},
                        {Model::SymbolRole, QString()},
                        {Model::FavoriteRole, false},
                        {Model::FavoriteLabelRole, QString()},
                        {Model::AvailabilityRole, QString()},
                        {Model::OnlineRole, false},
                        {Model::PictureOpacityRole, 1.0},
                        {Model::IconRole, QString()}});
    const CardLook look = card_look(*item);
    return by_role({{Model::PresentRole, true},
                    {Model::AccessIdRole, qt_text(item->id)},
                    {Model::NameRole, qt_text(shown_name(language, item->name))},
                    {Model::BadgeRole, translated(language, look.badge)},
                    {Model::SymbolRole, qt_text(look.symbol)},
                    {Model::FavoriteRole, item->favorite},
                    {Model::FavoriteLabelRole, translated(language, look.favorite_label)},
                    {Model::AvailabilityRole, translated(language, look.availability)},
                    {Model::OnlineRole, item->online},
                    {Model::PictureOpacityRole, look.picture_opacity},
                    {Model::IconRole, item->icon ? icons.source(item->icon->data) : QString()}});
}

}  // namespace

CatalogRowsModel::CatalogRowsModel(std::shared_ptr<IconImages> icons, QObject* parent)
    : QAbstractListModel(parent), icons_(std::move(icons)) {}

void CatalogRowsModel::show(std::shared_ptr<const interface::Snapshot> snapshot) {
    // The view and fold flag are read before the snapshot is moved into lay_out.
    const CatalogView::Layout view = CatalogView::from_state(snapshot->preferences.view);
    const bool fold = desktop::headings_fold(*snapshot);
    lay_out(std::move(snapshot));
    // Announced once the rows are laid out in them.
    if (fold != headings_fold_) {
        headings_fold_ = fold;
        emit headingsFoldChanged();
    }
    if (view == view_) return;
    view_ = view;
    emit viewChanged();
}

std::optional<ShownCatalog> CatalogRowsModel::shown_catalog() const {
    if (!shown_.snapshot) return std::nullopt;
    return shown_.catalog();
}

void CatalogRowsModel::set_width(double width) {
    if (width == width_) return;
    width_ = width;
    // Only a change in column count re-lays the rows; a new width with the same count is just
    // stored.
    const int columns = grid_columns(width);
    if (columns == columns_) return;
    columns_ = columns;
    emit columnsChanged();
    // Before the first snapshot nothing is laid out; the new count is used when it comes.
    if (shown_.snapshot) lay_out(shown_.snapshot);
}

void CatalogRowsModel::lay_out(std::shared_ptr<const interface::Snapshot> snapshot) {
    const local_state::View view = snapshot->preferences.view;
    Shown now{.snapshot = std::move(snapshot), .rows = {}};
    now.rows = CatalogRows(now.snapshot->sections, view, columns_);
    // First snapshot: all rows are inserted at once, and the cursor starts with no previous
    // catalog.
    if (!shown_.snapshot) {
        const bool some = now.rows.size() > 0;
        // An insert range must not be empty, so an empty catalog signals nothing; 5 rows insert as
        // 0 to 4.
        if (some) beginInsertRows({}, 0, static_cast<int>(now.rows.size()) - 1);
        shown_ = std::move(now);
        if (some) endInsertRows();
        cursor_.follow(std::nullopt, shown_.catalog());
        return;
    }
    // The rows of the previous snapshot are read until the changes are applied.
    Shown before = std::move(shown_);
    const std::vector<ListChange> changes = plan_catalog_changes(before.catalog(), now.catalog());
    changing_ = true;
    // before_ points at this local and is cleared before the function returns.
    before_ = &before;
    done_.clear();
    done_rows_ = 0;
    old_rest_ = 0;
    auto change = changes.begin();
    // Structural changes are applied in order up to the first update; updates come after all of
    // them in the plan, so the rest are data changes on the new rows.
    for (; change != changes.end() && change->kind != ListChange::Kind::Update; ++change)
        apply_structure(*change, before, now);
    changing_ = false;
    done_.clear();
    before_ = nullptr;
    shown_ = std::move(now);
    // dataChanged is sent only after shown_ holds the new rows, so views read the new contents.
    for (; change != changes.end(); ++change)
        emit dataChanged(index(static_cast<int>(change->first)), index(static_cast<int>(change->last)));
    // The cursor is followed while the previous catalog is still alive in `before`.
    cursor_.follow(before.catalog(), shown_.catalog());
}

void CatalogRowsModel::apply_structure(const ListChange& change, const Shown& before, const Shown& now) {
    // First carries over, as one piece, the untouched old rows that lie before this change.
    keep_rows_until(change.first, before);
    const int first = static_cast<int>(change.first);
    const int last = static_cast<int>(change.last);
    const std::size_t count = change.last - change.first + 1;
    switch (change.kind) {
        case ListChange::Kind::Remove:
            beginRemoveRows({}, first, last);
            // Removed old rows are skipped by advancing old_rest_ past them. For example, removing
            // rows 1 to 2 of 5 keeps one row first, then old_rest_ becomes 3, so rowCount is 1 + 5
            // - 3 = 3.
            old_rest_ += count;
            endRemoveRows();
            break;
        case ListChange::Kind::Insert:
            beginInsertRows({}, first, last);
            // Everything before this change is already built, so the list position equals the
            // row's index in the new layout.
            done_.push_back({.shown = &now, .first = change.first, .count = count});
            done_rows_ += count;
            endInsertRows();
            break;
        // The catalog's plans move nothing, and their updates come after the structure.
        case ListChange::Kind::Move:
        case ListChange::Kind::Update: break;
    }
}

void CatalogRowsModel::keep_rows_until(std::size_t row, const Shown& before) {
    // Nothing to keep when the rows built so far already reach `row`.
    if (row <= done_rows_) return;
    const std::size_t count = row - done_rows_;
    done_.push_back({.shown = &before, .first = old_rest_, .count = count});
    done_rows_ += count;
    old_rest_ += count;
}

// Walks the pieces in list order; past them, the index falls into the old rows not yet handled,
// from old_rest_. For example, with pieces of 1 and 2 rows, row 4 reads old row old_rest_ + 1.
std::pair<const CatalogRowsModel::Shown*, std::size_t> CatalogRowsModel::locate(int row) const {
    std::size_t at = static_cast<std::size_t>(row);
    if (!changing_) return {&shown_, at};
    for (const Piece& piece : done_) {
        if (at < piece.count) return {piece.shown, piece.first + at};
        at -= piece.count;
    }
    return {before_, old_rest_ + at};
}

int CatalogRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!changing_) return static_cast<int>(shown_.rows.size());
    // During a change: the rows built so far plus the old rows still ahead.
    return static_cast<int>(done_rows_ + before_->rows.size() - old_rest_);
}

QVariant CatalogRowsModel::data(const QModelIndex& index, int role) const {
    // Rows at or past the current count answer nothing; the count can shrink during a change.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto [shown, at] = locate(index.row());
    const CatalogRow row = shown->rows[at];
    const interface::SectionSnapshot& section = shown->snapshot->sections[row.section];
    switch (role) {
        case KindRole:
            // Header rows report Heading; every other row reports Cards.
            return static_cast<int>(row.kind == CatalogRow::Kind::Header ? RowKind::Heading : RowKind::Cards);
        case TopGapRole: return row.top_gap;
        case SectionKeyRole: return qt_text(section.key);
        case TitleRole:
            // A section without a title gives an empty title and spoken title.
            return section.title ? qt_text(heading_text(section, shown->snapshot->language).title) : QString();
        case SpokenTitleRole:
            return section.title ? qt_text(heading_text(section, shown->snapshot->language).spoken) : QString();
        case CountRole: return static_cast<int>(section.items.size());
        case CollapsedRole: return section.collapsed;
        // Every other role answers for the row's first card.
        default: return card_data(index.row(), 0, role);
    }
}

QVariant CatalogRowsModel::card_data(int row, int card, int role) const {
    // Roles outside PresentRole to IconRole, like rows out of range, answer an invalid QVariant.
    if (row < 0 || row >= rowCount() || role < PresentRole || role > IconRole) return {};
    const auto field = static_cast<std::size_t>(role - PresentRole);
    const auto [shown, at] = locate(row);
    const CatalogRow shown_row = shown->rows[at];
    const interface::Snapshot& snapshot = *shown->snapshot;
    if (card < 0 || static_cast<std::size_t>(card) >= shown_row.count) {
        // The blanks are made once and shared; they hold no translated text, so the language
        // passed does not matter.
        static const CardFields none = card_fields(nullptr, i18n::Language::Pt, *icons_);
        return none[field];
    }
    const std::size_t item = shown_row.first + static_cast<std::size_t>(card);
    // A view reads a card's roles one after another: the card is made once for all of them.
    if (last_card_.snapshot != shown->snapshot || last_card_.section != shown_row.section || last_card_.item != item) {
        // The cache is keyed by snapshot, section and item, so a new snapshot or another card
        // rebuilds it.
        const interface::AccessItem access = snapshot.sections[shown_row.section].items[item];
        last_card_ = {.snapshot = shown->snapshot,
                      .section = shown_row.section,
                      .item = item,
                      .fields = card_fields(&access, snapshot.language, *icons_)};
    }
    return last_card_.fields[field];
}

QHash<int, QByteArray> CatalogRowsModel::roleNames() const {
    // The card role names join the row's own names, so a row's card roles answer for its first
    // card.
    QHash<int, QByteArray> names = card_role_names();
    names.insert({{KindRole, "kind"},
                  {TopGapRole, "topGap"},
                  {SectionKeyRole, "sectionKey"},
                  {TitleRole, "title"},
                  {SpokenTitleRole, "spokenTitle"},
                  {CountRole, "count"},
                  {CollapsedRole, "collapsed"}});
    return names;
}

QHash<int, QByteArray> CatalogRowsModel::card_role_names() {
    return {{PresentRole, "present"},
            {AccessIdRole, "accessId"},
            {NameRole, "name"},
            {BadgeRole, "badge"},
            {SymbolRole, "symbol"},
            {FavoriteRole, "favorite"},
            {FavoriteLabelRole, "favoriteLabel"},
            {AvailabilityRole, "availability"},
            {OnlineRole, "online"},
            {PictureOpacityRole, "pictureOpacity"},
            {IconRole, "icon"}};
}

}  // namespace ombrivale::desktop
