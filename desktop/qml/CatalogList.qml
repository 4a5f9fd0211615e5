import QtQuick
import Ombrivale
import QtQuick.Controls

// The catalog's sections as one lazily built list of headings and rows of cards: only the rows on
// screen exist. The list keeps its rows across snapshots, so its scroll position, the open menu and
// the focused card survive every change.
ListView {
    id: list

    required property CatalogModel catalog
    readonly property bool listLayout: catalog.rows.view === CatalogView.List
    readonly property real rowWidth: width - leftMargin - rightMargin
    readonly property int columns: catalog.rows.columns

    model: catalog.rows
    topMargin: CatalogLayout.padding
    bottomMargin: CatalogLayout.padding
    leftMargin: CatalogLayout.padding
    rightMargin: CatalogLayout.padding
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: false
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }
    Accessible.role: Accessible.List
    Accessible.name: catalog.tr.t("catalog.windowTitle")

    Binding {
        target: list.catalog.rows
        property: "width"
        value: list.width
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
    // qmllint enable unqualified

    CardMenu {
        id: cardMenu
        objectName: "cardMenu"
        catalog: list.catalog
    }
}
