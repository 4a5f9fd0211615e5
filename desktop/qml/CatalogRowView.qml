import QtQuick
import Ombrivale

// What every row of the catalog list has: a section's heading, shown on heading rows; the cards
// come with the row of each layout (CatalogGridRow, CatalogListRow). The list reuses a row for
// other rows as it scrolls and changes.
Item {
    id: row

    required property int index
    required property int kind
    required property real topGap
    required property string sectionKey
    required property string title
    required property int count
    required property bool collapsed
    property CatalogModel catalog
    property CardMenu menu
    property real cardHeight

    readonly property bool heading: kind === CatalogRowsModel.Heading

    // The row shows another row of the list than before.
    signal reused()

    height: topGap + (heading ? header.height : cardHeight)

    // A row kept aside for reuse is only culled from drawing: hidden, it is no longer shown to
    // screen readers or reached by the Tab key either.
    ListView.onPooled: visible = false
    ListView.onReused: {
        visible = true
        reused()
        orderForReaders()
    }
    Component.onCompleted: orderForReaders()
    onYChanged: orderForReaders()

    // Once the rows are laid out, screen readers and the Tab key walk them in the order shown.
    function orderForReaders() { ReadingOrder.arrangeSoon(ListView.view.contentItem) }

    SectionHeader {
        id: header
        objectName: row.heading ? "section:" + row.sectionKey : ""
        visible: row.heading
        y: row.topGap
        width: row.width
        title: row.title
        count: row.count
        expanded: !row.collapsed
        onClicked: row.catalog.sectionToggled(row.sectionKey)
    }
}
