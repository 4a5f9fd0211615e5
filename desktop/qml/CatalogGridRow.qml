import QtQuick
import Ombrivale

// A row of the grid: a section's heading, or as many of its cards as fit side by side. The cards
// stay while the row shows other accesses, so an icon arriving or a favourite flipping redraws a
// card instead of rebuilding it.
CatalogRowView {
    id: gridRow

    property real cardWidth

    cardHeight: CatalogLayout.gridCardHeight
    onReused: cards.refresh()

    Repeater {
        model: RowCardsModel {
            id: cards
            rows: gridRow.catalog.rows
            row: gridRow.index
        }
        // Qt 6.4's qmllint takes ids of the file read from inside a delegate for unqualified names
        // (binding delegates to their file came with Qt 6.5): they are the file's own.
        // qmllint disable unqualified
        GridCard {
            required property int index
            x: index * (gridRow.cardWidth + CatalogLayout.cardSpacing)
            y: gridRow.topGap
            width: gridRow.cardWidth
            catalog: gridRow.catalog
            menu: gridRow.menu
            nameTip: gridRow.nameTip
            keyboard: gridRow.keyboard
            rowIndex: gridRow.index
            rowCurrent: gridRow.current
            place: index
        }
        // qmllint enable unqualified
    }
}
