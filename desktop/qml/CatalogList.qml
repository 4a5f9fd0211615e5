import QtQuick
import Ombrivale
import QtQuick.Controls

// The catalog's sections as one lazily built list of headings and rows of cards: only the rows on
// screen exist. The list keeps its rows across snapshots, so its scroll position, the open menu and
// the focused card survive every change.
ListView {
    id: list

    required property CatalogModel catalog
    readonly property bool listLayout: catalog.snapshot.view === "list"
    readonly property real rowWidth: width - leftMargin - rightMargin
    readonly property int columns: catalog.rows.columns

    model: catalog.rows
    topMargin: 20
    bottomMargin: 20
    leftMargin: 20
    rightMargin: 20
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: false
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }
    Accessible.role: Accessible.List
    Accessible.name: catalog.tr.t("catalog.windowTitle")

    // Once the rows are laid out, screen readers and the Tab key walk them in the order shown.
    function orderForReaders() { Qt.callLater(putRowsInOrder) }
    function putRowsInOrder() { ReadingOrder.arrange(contentItem) }

    Binding {
        target: list.catalog.rows
        property: "width"
        value: list.width
    }

    // One kind of row per layout: switching the layout builds the rows anew.
    delegate: listLayout ? listRow : gridRow

    Component {
        id: gridRow
        CatalogGridRow {
            width: list.rowWidth
            cardWidth: (list.rowWidth - 16 * (list.columns - 1)) / list.columns
            catalog: list.catalog
            menu: cardMenu
        }
    }
    Component {
        id: listRow
        CatalogListRow {
            width: list.rowWidth
            catalog: list.catalog
            menu: cardMenu
        }
    }

    CardMenu {
        id: cardMenu
        objectName: "cardMenu"
        catalog: list.catalog
    }
}
