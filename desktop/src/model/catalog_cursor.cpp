/*
 * Keeps the keyboard's spot in the catalog and reads it as row and column numbers against what the
 * rows model currently shows. Key moves, first-card placement and click placement all go through
 * `go`, which emits `moved` only when the spot changes. `follow` is called by the rows model after
 * each layout; it carries the spot into the new snapshot and emits when the row or column number
 * differs. Row and column are recomputed on every read, not stored.
 */
#include "model/catalog_cursor.h"

#include "model/catalog_rows_model.h"

namespace ombrivale::desktop {

namespace {

// Maps each of the cursor's keys one to one onto a catalog move; the return after the switch
// covers a value outside the enum.
CatalogMove catalog_move(CatalogCursor::Move move) {
    switch (move) {
        case CatalogCursor::Move::Left: return CatalogMove::Left;
        case CatalogCursor::Move::Right: return CatalogMove::Right;
        case CatalogCursor::Move::Up: return CatalogMove::Up;
        case CatalogCursor::Move::Down: return CatalogMove::Down;
        case CatalogCursor::Move::Home: return CatalogMove::Home;
        case CatalogCursor::Move::End: return CatalogMove::End;
        case CatalogCursor::Move::PageUp: return CatalogMove::PageUp;
        case CatalogCursor::Move::PageDown: return CatalogMove::PageDown;
    }
    return CatalogMove::Home;
}

}  // namespace

CatalogCursor::CatalogCursor(const CatalogRowsModel& rows, QObject* parent) : QObject(parent), rows_(rows) {}

CatalogCursor::Place CatalogCursor::place(const std::optional<ShownCatalog>& shown) const {
    // No spot, or nothing shown, reads as row -1 and column 0.
    if (!spot_ || !shown) return {};
    return {.row = static_cast<int>(row_of(shown->rows, *spot_)),
            .column = static_cast<int>(column_of(shown->rows, *spot_))};
}

int CatalogCursor::row() const { return place(rows_.shown_catalog()).row; }

int CatalogCursor::column() const { return place(rows_.shown_catalog()).column; }

bool CatalogCursor::move(Move move, double page) {
    const auto shown = rows_.shown_catalog();
    if (!spot_ || !shown) return false;
    const std::optional<CatalogSpot> to = desktop::moved(shown->rows, *spot_, catalog_move(move), page);
    // When there is nowhere to go, the spot stays, nothing is emitted, and false tells the caller
    // the key went unused.
    if (to) go(to);
    return to.has_value();
}

void CatalogCursor::toFirst() {
    if (const auto shown = rows_.shown_catalog()) go(first_spot(shown->rows));
}

void CatalogCursor::placeAt(int row, int column) {
    const auto shown = rows_.shown_catalog();
    // Negative or past-the-end rows and negative columns are dropped; a column past the row's end
    // is passed on to spot_at as is.
    if (!shown || row < 0 || static_cast<std::size_t>(row) >= shown->rows.size() || column < 0) return;
    go(spot_at(shown->rows, static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
}

void CatalogCursor::follow(const std::optional<ShownCatalog>& before, const ShownCatalog& now) {
    const Place was = place(before);
    // Without an earlier spot or catalog, the cursor starts on the first spot. Places are compared
    // instead of spots, so a new snapshot that keeps the same row and column emits nothing.
    spot_ = spot_ && before ? followed(*before, *spot_, now) : first_spot(now.rows);
    if (place(now) != was) emit moved();
}

void CatalogCursor::go(std::optional<CatalogSpot> spot) {
    if (spot == spot_) return;
    spot_ = spot;
    emit moved();
}

}  // namespace ombrivale::desktop
