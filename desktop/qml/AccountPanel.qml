import QtQuick
import Ombrivale
import QtQuick.Controls

// The account panel: open exactly while the snapshot says so. The user closing it (Escape, a click
// elsewhere) asks the engine to close it; a close that a snapshot caused sends nothing. Each time it
// opens, and each time its account page comes back, the keyboard starts on the page's first
// control, not on the one pressed last: Return on the avatar and Return again must not sign out.
Popup {
    id: panel

    required property CatalogModel catalog

    function follow() {
        if (catalog.snapshot.panelOpen && !visible)
            open()
        else if (!catalog.snapshot.panelOpen && visible)
            close()
    }

    // Once the snapshot that opened the panel has reached every record its page shows.
    function focusAccountPageSoon() { Qt.callLater(focusAccountPage) } // qmllint disable type

    function focusAccountPage() {
        const page = (contentItem as Loader).item as AccountMainView
        if (opened && page)
            page.takeKeyboard()
    }

    width: 300
    padding: 0
    focus: true
    // A press on the avatar itself toggles through the engine, so it must not also close here.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: Rectangle {
        color: Style.surface
        radius: 10
        border.color: Style.separator
    }
    contentItem: Loader {
        objectName: "accountPanelContent"
        Accessible.role: Accessible.Dialog
        Accessible.name: panel.catalog.tr.t("account.aria")
        // Who is signed in, told as the panel opens.
        Accessible.description: panel.catalog.account.signedInAs
        sourceComponent: panel.catalog.snapshot.panelPage === Panel.Switcher ? switcher
                       : panel.catalog.snapshot.panelPage === Panel.Account ? account : null
        onLoaded: panel.focusAccountPageSoon()
    }
    onOpened: {
        catalog.panelPresented(true)
        focusAccountPageSoon()
    }
    onClosed: catalog.panelPresented(false)
    Component.onCompleted: follow()

    Connections {
        target: panel.catalog
        function onSnapshotRecordChanged() { panel.follow() }
    }
    // Qt 6.4's qmllint takes ids of the file read from inside a component for unqualified names (binding
    // components to their file came with Qt 6.5): they are the file's own.
    Component {
        id: account
        AccountMainView { catalog: panel.catalog } // qmllint disable unqualified
    }
    Component {
        id: switcher
        WorkspaceSwitchView { catalog: panel.catalog } // qmllint disable unqualified
    }
}
