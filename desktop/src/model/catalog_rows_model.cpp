#include "model/catalog_rows_model.h"

#include "model/icon_images.h"
#include "model/records.h"

namespace ombrivale::desktop {

namespace {

std::vector<RowKey> keys_of(const std::vector<CatalogEntry>& entries) {
    std::vector<RowKey> keys;
    keys.reserve(entries.size());
    for (const CatalogEntry& entry : entries)
        keys.push_back(catalog_row_key(entry.snapshot->sections, entry.row, entry.snapshot->preferences.view));
    return keys;
}

}  // namespace

CatalogRowsModel::CatalogRowsModel(std::shared_ptr<IconImages> icons, QObject* parent)
    : KeyedListModel(parent), icons_(std::move(icons)) {}

void CatalogRowsModel::show(std::shared_ptr<const interface::Snapshot> snapshot) { lay_out(std::move(snapshot)); }

void CatalogRowsModel::set_width(double width) {
    if (width == width_) return;
    width_ = width;
    const int columns = grid_columns(width);
    if (columns == columns_) return;
    columns_ = columns;
    emit columnsChanged();
    if (snapshot_) lay_out(snapshot_);
}

void CatalogRowsModel::lay_out(std::shared_ptr<const interface::Snapshot> snapshot) {
    // The rows of the previous snapshot (and the keys, which view its texts) are read while the
    // changes are applied.
    const std::shared_ptr<const interface::Snapshot> previous = snapshot_;
    snapshot_ = std::move(snapshot);
    std::vector<CatalogEntry> next;
    next.reserve(keys_.size());
    for (const CatalogRow& row : catalog_rows(snapshot_->sections, snapshot_->preferences.view, columns_))
        next.push_back({snapshot_.get(), row});
    std::vector<RowKey> new_keys = keys_of(next);
    const bool retranslate = previous && previous->language != snapshot_->language;
    replace_rows(std::move(next), keys_, new_keys, [](const CatalogEntry& was, const CatalogEntry& now) {
        return same_catalog_row(was.snapshot->sections, was.row, now.snapshot->sections, now.row);
    });
    keys_ = std::move(new_keys);
    if (retranslate) refresh_all();
}

QVariant CatalogRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const CatalogEntry& entry = row(static_cast<std::size_t>(index.row()));
    const CatalogRow& shown = entry.row;
    const interface::SectionSnapshot& section = entry.snapshot->sections[shown.section];
    const bool header = shown.kind == CatalogRow::Kind::Header;
    switch (role) {
        case KindRole:
            return header ? QStringLiteral("header") : QStringLiteral("cards");
        case TopGapRole:
            return shown.top_gap;
        case SectionKeyRole:
            return qt_text(section.key);
        case TitleRole:
            return section.title ? qt_text(*section.title) : QString();
        case CountRole:
            return static_cast<int>(section.items.size());
        case CollapsedRole:
            return section.collapsed;
        case CardsRole: {
            QVariantList cards;
            for (std::size_t at = shown.first; at < shown.first + shown.count; ++at)
                cards.push_back(QVariant::fromValue(CardRecord(section.items[at], entry.snapshot->language, *icons_)));
            return cards;
        }
        default:
            return {};
    }
}

QHash<int, QByteArray> CatalogRowsModel::roleNames() const {
    return {{KindRole, "kind"},           {TopGapRole, "topGap"}, {SectionKeyRole, "sectionKey"},
            {TitleRole, "title"},         {CountRole, "count"},   {CollapsedRole, "collapsed"},
            {CardsRole, "cards"}};
}

}  // namespace ombrivale::desktop
