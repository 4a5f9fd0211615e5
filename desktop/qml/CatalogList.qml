import QtQuick
import Ombrivale
import QtQuick.Controls

// The catalog's sections as one lazily built list of headings and rows of cards: only the rows on
// screen exist. The list keeps its rows across snapshots, so its scroll position, the open menu and
// the focused card survive every change.
//
// The keyboard moves through it as through the item views of the Linux desktops: the whole list is
// one stop of the Tab key, entered on the cursor's card; the arrows, Home, End, Page Up and Page
// Down move the cursor, and the list scrolls the card that takes the keyboard whole into view. Up
// from the first row hands the keyboard back (`leftAtTop`).
ListView {
    id: list

    required property CatalogModel catalog
    readonly property bool listLayout: catalog.rows.view === CatalogView.List
    readonly property real rowWidth: width - leftMargin - rightMargin
    readonly property int columns: catalog.rows.columns
    readonly property CatalogCursor cursor: catalog.rows.cursor

    signal leftAtTop()

    // Puts the keyboard on the cursor's card or heading, scrolled whole into view.
    function enter() {
        if (cursor.row < 0)
            return
        keyboard.reveal(cursor.row)
        const row = itemAtIndex(cursor.row) as CatalogRowView
        if (row)
            row.takeFocus()
    }

    // The first card of the results takes the keyboard.
    function enterResults() {
        cursor.toFirst()
        enter()
    }

    function moveOf(event: KeyEvent): int {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return -1
        switch (event.key) {
        case Qt.Key_Left: return CatalogCursor.Left
        case Qt.Key_Right: return CatalogCursor.Right
        case Qt.Key_Up: return CatalogCursor.Up
        case Qt.Key_Down: return CatalogCursor.Down
        case Qt.Key_Home: return CatalogCursor.Home
        case Qt.Key_End: return CatalogCursor.End
        case Qt.Key_PageUp: return CatalogCursor.PageUp
        case Qt.Key_PageDown: return CatalogCursor.PageDown
        }
        return -1
    }

    model: catalog.rows
    topMargin: CatalogLayout.padding
    bottomMargin: CatalogLayout.padding
    leftMargin: CatalogLayout.padding
    rightMargin: CatalogLayout.padding
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    // The list's own current row would take the keyboard when the list does: the cursor decides.
    currentIndex: -1
    keyNavigationEnabled: false
    activeFocusOnTab: true
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }
    Accessible.role: Accessible.List
    Accessible.name: catalog.tr.t("catalog.accessList")

    // Entered by the Tab key with no card or heading to take the keyboard: the cursor's place takes it.
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === list)
            enter()
    }
    Keys.onPressed: event => {
        const move = moveOf(event)
        if (move < 0)
            return
        event.accepted = true
        if (cursor.move(move, height))
            return
        // The list itself holds the keyboard while the place's row is out of view: a key that moves
        // nowhere brings the keyboard back to it.
        if (Window.activeFocusItem === list)
            enter()
        else if (move === CatalogCursor.Up)
            leftAtTop()
    }
    // The rows of the other layout are built anew, without the card that held the keyboard.
    onDelegateChanged: {
        if (activeFocus)
            enter()
    }
    Connections {
        target: list.cursor
        function onMoved() {
            if (list.activeFocus)
                list.enter()
        }
    }

    Binding {
        target: list.catalog.rows
        property: "width"
        value: list.width
    }

    readonly property CatalogKeyboard keyboard: CatalogKeyboard {
        list: list
    }

    // One kind of row per layout: switching the layout builds the rows anew.
    delegate: listLayout ? listRow : gridRow

    // Qt 6.4's qmllint takes ids of the file read from inside a delegate for unqualified names
    // (binding delegates to their file came with Qt 6.5): they are the file's own.
    // qmllint disable unqualified
    Component {
        id: gridRow
        CatalogGridRow {
            width: list.rowWidth
            cardWidth: (list.rowWidth - CatalogLayout.cardSpacing * (list.columns - 1)) / list.columns
            catalog: list.catalog
            menu: cardMenu
            nameTip: cardNameTip
            keyboard: list.keyboard
        }
    }
    Component {
        id: listRow
        CatalogListRow {
            width: list.rowWidth
            catalog: list.catalog
            menu: cardMenu
            nameTip: cardNameTip
            keyboard: list.keyboard
        }
    }
    // qmllint enable unqualified

    CardMenu {
        id: cardMenu
        objectName: "cardMenu"
        catalog: list.catalog
    }
    NameTip {
        id: cardNameTip
        objectName: "nameTip"
    }
}
