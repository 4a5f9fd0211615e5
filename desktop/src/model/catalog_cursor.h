#pragma once

#include <optional>

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include "presenters/catalog_focus.h"

namespace ombrivale::desktop {

class CatalogRowsModel;

// The keyboard's place in the catalog list: the row and the place in it that the arrow keys move
// from and the Tab key enters on. It follows the access across snapshots (catalog_focus.h); the
// list focuses and scrolls to whatever it names.
class CatalogCursor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rows model keeps the cursor")
    // -1 while the catalog shows nothing.
    Q_PROPERTY(int row READ row NOTIFY moved)
    Q_PROPERTY(int column READ column NOTIFY moved)

public:
    enum class Move { Left, Right, Up, Down, Home, End, PageUp, PageDown };
    Q_ENUM(Move)

    explicit CatalogCursor(const CatalogRowsModel& rows, QObject* parent = nullptr);

    int row() const;
    int column() const;

    // Moves by a key, a page being this high; false when nothing lies that way.
    Q_INVOKABLE bool move(ombrivale::desktop::CatalogCursor::Move move, double page);
    // The first card of the results.
    Q_INVOKABLE void toFirst();
    // A card or heading of this row took the keyboard some other way, or a card was clicked.
    Q_INVOKABLE void placeAt(int row, int column);

    // The rows model laid a snapshot out; `before` is what it showed until then.
    void follow(const std::optional<ShownCatalog>& before, const ShownCatalog& now);

signals:
    // The place moved to another row or another place in its row.
    void moved();

private:
    // The row and the place in it; -1 and 0 while the catalog shows nothing.
    struct Place {
        int row = -1;
        int column = 0;

        bool operator==(const Place&) const = default;
    };

    void go(std::optional<CatalogSpot> spot);
    Place place(const std::optional<ShownCatalog>& shown) const;

    const CatalogRowsModel& rows_;
    std::optional<CatalogSpot> spot_;
};

}  // namespace ombrivale::desktop
