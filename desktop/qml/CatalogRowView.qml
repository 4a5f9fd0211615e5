import QtQuick
import Ombrivale

// What every row of the catalog list has: a section's heading, shown on heading rows; the cards
// come with the row of each layout (CatalogGridRow, CatalogListRow). The list reuses a row for
// other rows as it scrolls and changes. The row that holds the keyboard's place offers it to the
// Tab key; the others are passed over.
Item {
    id: row

    required property int index
    required property int kind
    required property real topGap
    required property string sectionKey
    required property string title
    required property string spokenTitle
    required property int count
    required property bool collapsed
    property CatalogModel catalog
    property CardMenu menu
    property NameTip nameTip
    property CatalogKeyboard keyboard
    property real cardHeight

    readonly property bool heading: kind === CatalogRowsModel.Heading
    readonly property CatalogCursor cursor: catalog.rows.cursor
    readonly property bool current: cursor.row === index

    // The row shows another row of the list than before.
    signal reused()

    // Gives the keyboard to the row's heading, or to its card at the cursor's place.
    function takeFocus() {
        if (heading) {
            header.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        // By the cursor itself: the cards' bindings to it may not have followed it yet.
        for (let at = 0; at < children.length; ++at) {
            const card = children[at] as AccessCard
            if (card && card.present && card.place === cursor.column)
                card.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    // Only the row at the keyboard's place keeps it: a card or heading that held it before lets it
    // go to the list, so that neither a key nor the Tab key reaches what will show another access.
    function dropFocus() {
        header.focus = false
        for (let at = 0; at < children.length; ++at)
            children[at].focus = false
    }

    // Once the rows are laid out, screen readers and the Tab key walk them in the order shown.
    function orderForReaders() { ReadingOrder.arrangeSoon(ListView.view.contentItem) }

    height: topGap + (heading ? header.height : cardHeight)

    // A row kept aside for reuse is only culled from drawing: hidden, it is no longer shown to
    // screen readers or reached by the Tab key either.
    ListView.onPooled: {
        dropFocus()
        visible = false
    }
    ListView.onReused: {
        visible = true
        reused()
        orderForReaders()
    }
    Component.onCompleted: orderForReaders()
    onYChanged: orderForReaders()
    onCurrentChanged: {
        if (!current)
            dropFocus()
    }

    SectionHeader {
        id: header
        objectName: row.heading ? "section:" + row.sectionKey : ""
        visible: row.heading
        y: row.topGap
        width: row.width
        title: row.title
        count: row.count
        spokenName: row.spokenTitle
        expanded: !row.collapsed
        foldable: row.catalog.rows.headingsFold
        activeFocusOnTab: row.heading && row.current
        onToggleRequested: row.catalog.sectionToggled(row.sectionKey)
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            row.cursor.placeAt(row.index, 0)
            row.keyboard.reveal(row.index)
        }
        Keys.onPressed: event => row.keyboard.leaveBackwardOn(event)
    }
}
