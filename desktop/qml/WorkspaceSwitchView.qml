import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// The switcher page of the account panel: a way back, the search field and the workspaces. The
// arrow keys go from the field to the workspaces and along them, over the headings; Return, Enter
// or Space picks the current one.
ColumnLayout {
    id: page

    required property CatalogModel catalog
    readonly property translator tr: catalog.tr

    // Makes the workspace `step` rows away the current one; none left upwards is the field again.
    function stepWorkspaces(step) {
        const next = catalog.workspaces.nextWorkspaceRow(list.activeFocus ? list.currentIndex : -1, step)
        if (next >= 0) {
            list.currentIndex = next
            list.forceActiveFocus(Qt.TabFocusReason)
        } else if (step < 0) {
            search.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    width: 300
    spacing: 0

    RowLayout {
        Layout.topMargin: 12
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.bottomMargin: 6
        spacing: 6
        SymbolButton {
            objectName: "switcherBack"
            symbol: "chevron.left"
            label: page.tr.t("workspaceSwitch.back")
            onClicked: page.catalog.workspaceSwitchClosed()
        }
        PlainLabel {
            Layout.fillWidth: true
            text: page.tr.t("workspaceSwitch.title")
            font.pixelSize: Style.subheadline
            font.weight: Font.DemiBold
        }
    }
    SearchField {
        id: search
        objectName: "workspaceSearch"
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.bottomMargin: 6
        text: page.catalog.workspaceQuery
        placeholderText: page.tr.t("workspaceSwitch.searchPlaceholder")
        accessibleName: page.tr.t("workspaceSwitch.searchAria")
        focusToken: page.catalog.focusWorkspaceSearchToken
        onEdited: text => page.catalog.workspaceQueryEdited(text)
        Keys.onDownPressed: page.stepWorkspaces(1)
    }
    ListView {
        id: list
        objectName: "workspaceList"
        Layout.fillWidth: true
        Layout.preferredHeight: 320
        Layout.bottomMargin: 6
        leftMargin: 6
        rightMargin: 6
        clip: true
        model: page.catalog.workspaces
        keyNavigationEnabled: false
        Keys.onDownPressed: page.stepWorkspaces(1)
        Keys.onUpPressed: page.stepWorkspaces(-1)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: page.tr.t("workspaceSwitch.title")
        // Qt 6.4's qmllint takes ids of the file read from inside a delegate for unqualified names (binding
        // delegates to their file came with Qt 6.5): they are the file's own.
        delegate: WorkspaceRow {
            width: ListView.view.width - 12
            catalog: page.catalog // qmllint disable unqualified
        }
    }
}
