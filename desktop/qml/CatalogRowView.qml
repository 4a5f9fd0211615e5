import QtQuick
import Ombrivale

// One row of the catalog list: a section heading, or the cards of one grid row (one card in the
// list layout). The cards stay while the row's content changes, so an icon arriving or a favourite
// flipping redraws a card instead of rebuilding it.
Item {
    id: row

    required property string kind
    required property real topGap
    required property string sectionKey
    required property string title
    required property int count
    required property bool collapsed
    required property var cards
    property CatalogModel catalog
    property CardMenu menu

    readonly property bool listLayout: catalog.snapshot.view === "list"
    readonly property int columns: listLayout ? 1 : catalog.rows.columns
    readonly property real cardWidth: (width - 16 * (columns - 1)) / columns

    height: topGap + (kind === "header" ? header.height : (listLayout ? 56 : 150))

    // A row kept aside for reuse is only culled from drawing: hidden, it is no longer shown to
    // screen readers either.
    ListView.onPooled: visible = false
    ListView.onReused: {
        visible = true
        ListView.view.orderForReaders()
    }
    Component.onCompleted: ListView.view.orderForReaders()
    onYChanged: ListView.view.orderForReaders()

    SectionHeader {
        id: header
        objectName: "section:" + row.sectionKey
        visible: row.kind === "header"
        y: row.topGap
        width: row.width
        title: row.title
        count: row.count
        expanded: !row.collapsed
        onClicked: row.catalog.sectionToggled(row.sectionKey)
    }
    Row {
        visible: row.kind === "cards"
        y: row.topGap
        spacing: 16
        Repeater {
            model: row.kind === "cards" ? row.cards.length : 0
            AccessCard {
                required property int index
                width: row.cardWidth
                item: row.cards[index] ?? row.cards[0]
                grid: !row.listLayout
                catalog: row.catalog
                menu: row.menu
            }
        }
    }
}
