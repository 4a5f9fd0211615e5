#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>

#include "interface/snapshot.h"
#include "model/catalog_cursor.h"
#include "model/view_enums.h"
#include "presenters/catalog_rows.h"

namespace ombrivale::desktop {

class IconImages;

// The rows of the catalog list (headings and rows of cards) for the latest snapshot and the list's
// width, which decides how many grid columns fit. Rows are derived when the view reads them; a new
// snapshot changes them section by section (plan_catalog_changes).
class CatalogRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the catalog model owns its rows")
    Q_PROPERTY(double width READ width WRITE set_width NOTIFY columnsChanged)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    // The layout the rows are laid out in: the kind of row the list draws.
    Q_PROPERTY(ombrivale::desktop::CatalogView::Layout view READ view NOTIFY viewChanged)
    // Whether a heading folds its section now (not during a search).
    Q_PROPERTY(bool headingsFold READ headings_fold NOTIFY headingsFoldChanged)
    Q_PROPERTY(ombrivale::desktop::CatalogCursor* cursor READ cursor CONSTANT)

public:
    enum class RowKind { Heading, Cards };
    Q_ENUM(RowKind)

    enum Role {
        // A RowKind.
        KindRole = Qt::UserRole + 1,
        TopGapRole,
        SectionKeyRole,
        TitleRole,
        // The heading as a screen reader names it: the title and the count.
        SpokenTitleRole,
        // The heading's number of accesses.
        CountRole,
        CollapsedRole,
        // The fields of an access card: of the row's one card in the list layout (RowCardsModel
        // gives the cards of a grid row). Present: the row holds the card.
        PresentRole,
        AccessIdRole,
        NameRole,
        BadgeRole,
        SymbolRole,
        FavoriteRole,
        FavoriteLabelRole,
        AvailabilityRole,
        OnlineRole,
        PictureOpacityRole,
        // An image address of the icon provider, or the empty text without an icon.
        IconRole,
    };

    // The fields of a card, in the order of their roles (PresentRole to IconRole).
    using CardFields = std::array<QVariant, IconRole - PresentRole + 1>;

    CatalogRowsModel(std::shared_ptr<IconImages> icons, QObject* parent = nullptr);

    void show(std::shared_ptr<const interface::Snapshot> snapshot);

    double width() const { return width_; }
    void set_width(double width);
    int columns() const { return columns_; }
    CatalogView::Layout view() const { return view_; }
    bool headings_fold() const { return headings_fold_; }
    CatalogCursor* cursor() { return &cursor_; }
    // What the list shows now; none before the first snapshot.
    std::optional<ShownCatalog> shown_catalog() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The cards of one row, for RowCardsModel: a card's field by role (the empty value past the
    // row's last card).
    QVariant card_data(int row, int card, int role) const;
    static QHash<int, QByteArray> card_role_names();

signals:
    void columnsChanged();
    void viewChanged();
    void headingsFoldChanged();

private:
    // A snapshot with the rows it is laid out in.
    struct Shown {
        std::shared_ptr<const interface::Snapshot> snapshot;
        CatalogRows rows;
        ShownCatalog catalog() const {
            return {.sections = snapshot->sections,
                    .rows = rows,
                    .language = snapshot->language,
                    .search = snapshot->search};
        }
    };
    // Rows [first, first + count) of a layout, as they stand in the list.
    struct Piece {
        const Shown* shown = nullptr;
        std::size_t first = 0;
        std::size_t count = 0;
    };

    void lay_out(std::shared_ptr<const interface::Snapshot> snapshot);
    // Applies the removals and insertions of a change, the rows above it being final.
    void apply_structure(const ListChange& change, const Shown& before, const Shown& now);
    void keep_rows_until(std::size_t row, const Shown& before);
    // The layout that shows this row of the list, and the row there; also while a change is
    // being applied.
    std::pair<const Shown*, std::size_t> locate(int row) const;

    std::shared_ptr<IconImages> icons_;
    Shown shown_;
    // The card read last; holding its snapshot keeps its addresses from serving another.
    struct LastCard {
        std::shared_ptr<const interface::Snapshot> snapshot;
        std::size_t section = 0;
        std::size_t item = 0;
        CardFields fields;
    };
    mutable LastCard last_card_;
    // While a change is applied: the rows above the place being worked on, and where the old
    // rows below it begin.
    bool changing_ = false;
    std::vector<Piece> done_;
    std::size_t done_rows_ = 0;
    std::size_t old_rest_ = 0;
    const Shown* before_ = nullptr;
    double width_ = 0;
    int columns_ = 1;
    CatalogView::Layout view_ = CatalogView::Layout::Grid;
    bool headings_fold_ = true;
    CatalogCursor cursor_{*this};
};

}  // namespace ombrivale::desktop
