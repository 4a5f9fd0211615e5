import QtQuick
import Ombrivale

// A row of the grid: a section's heading, or as many of its cards as fit side by side. The cards
// stay while the row shows other accesses, so an icon arriving or a favourite flipping redraws a
// card instead of rebuilding it.
CatalogRowView {
    id: gridRow

    property real cardWidth

    cardHeight: 150
    onReused: cards.refresh()

    Repeater {
        model: RowCardsModel {
            id: cards
            rows: gridRow.catalog.rows
            row: gridRow.index
        }
        GridCard {
            required property int index
            x: index * (gridRow.cardWidth + 16)
            y: gridRow.topGap
            width: gridRow.cardWidth
            catalog: gridRow.catalog
            menu: gridRow.menu
        }
    }
}
