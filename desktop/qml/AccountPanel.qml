import QtQuick
import Ombrivale
import QtQuick.Controls

// The account panel: open exactly while the snapshot says so. The user closing it (Escape, a click
// elsewhere) asks the engine to close it; a close that a snapshot caused sends nothing.
Popup {
    id: panel

    required property CatalogModel catalog

    function follow() {
        if (catalog.snapshot.panelOpen && !visible)
            open()
        else if (!catalog.snapshot.panelOpen && visible)
            close()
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
    }
    onOpened: catalog.panelPresented(true)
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
