import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// The account button at the leading edge; the search field, the grid-or-list switch and the
// refresh button at the trailing edge. Ctrl+F puts the keyboard in the search; F5 and Ctrl+R
// refresh. Down in the search goes to the results (`resultsRequested`); Escape there clears a
// search typed.
ToolBar {
    id: toolbar

    required property CatalogModel catalog
    readonly property translator tr: catalog.tr
    readonly property bool listLayout: catalog.snapshot.view === CatalogView.List

    signal resultsRequested()

    function focusSearch() { search.forceActiveFocus(Qt.OtherFocusReason) }

    // Room above and below the account button for its focus ring, which stands outside it; the
    // line along the bottom edge takes one more.
    topPadding: 4
    bottomPadding: 5

    background: Rectangle {
        color: Style.bar
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Style.separator
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        AccountAvatarButton {
            objectName: "accountButton"
            catalog: toolbar.catalog
        }
        Item { Layout.fillWidth: true }
        SearchField {
            id: search
            objectName: "catalogSearch"
            Layout.preferredWidth: 260
            text: toolbar.catalog.query
            placeholderText: toolbar.tr.t("catalog.toolbar.searchPlaceholder")
            accessibleName: placeholderText
            onEdited: text => toolbar.catalog.searchEdited(text)
            Keys.onDownPressed: toolbar.resultsRequested()
            Keys.onEscapePressed: event => {
                event.accepted = text !== ""
                if (event.accepted)
                    toolbar.catalog.searchEdited("")
            }
        }
        Row {
            spacing: 2
            Accessible.role: Accessible.Grouping
            Accessible.name: toolbar.tr.t("catalog.toolbar.view")
            ViewOption {
                objectName: "viewGrid"
                symbol: "square.grid.2x2"
                label: toolbar.tr.t("catalog.toolbar.grid")
                chosen: !toolbar.listLayout
                onClicked: toolbar.catalog.viewChosen(CatalogView.Grid)
            }
            ViewOption {
                objectName: "viewList"
                symbol: "list.bullet"
                label: toolbar.tr.t("catalog.toolbar.list")
                chosen: toolbar.listLayout
                onClicked: toolbar.catalog.viewChosen(CatalogView.List)
            }
        }
        SymbolButton {
            objectName: "refresh"
            symbol: "arrow.clockwise"
            label: toolbar.tr.t("catalog.toolbar.refresh")
            onClicked: toolbar.catalog.refreshPressed()
        }
    }

    // One layout of the view switch: a radio button of its group to screen readers and to the keys,
    // as a segmented picker's option is. `chosen` is the snapshot's word: a click sends the choice
    // and checks nothing itself.
    component ViewOption: SymbolButton {
        id: option
        spokenRole: Accessible.RadioButton
        checkable: true
        checked: chosen
        onToggled: checked = Qt.binding(() => option.chosen)
        focusPolicy: chosen ? Qt.StrongFocus : Qt.ClickFocus
        Keys.onPressed: event => RadioGroup.arrowPressed(option, event)
    }
    Shortcut {
        sequence: "Ctrl+F"
        onActivated: {
            search.forceActiveFocus(Qt.ShortcutFocusReason)
            search.selectAll()
        }
    }
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        onActivated: toolbar.catalog.refreshPressed()
    }
}
