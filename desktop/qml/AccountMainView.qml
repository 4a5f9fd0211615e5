import QtQuick
import Ombrivale
import QtQuick.Layouts

// The account page of the panel: brand, version and rights, a pending update, the user, the
// current workspace, credentials, preferences and sign-out; signed out, only what applies then.
// Screen readers meet the blocks as groups named after what they hold, in the order shown.
ColumnLayout {
    id: page

    required property CatalogModel catalog
    readonly property accountRecord account: catalog.account
    readonly property translator tr: catalog.tr

    // The keyboard goes to the page's first control that works.
    function takeKeyboard() {
        for (const control of [updateButton, switchButton, credentialsButton, preferencesButton, logoutButton]) {
            if (control.visible && control.enabled) {
                control.forceActiveFocus(Qt.OtherFocusReason)
                return
            }
        }
    }

    width: 300
    spacing: 0

    ColumnLayout {
        objectName: "brandBlock"
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: "Ombrivale"
        BrandLogo {}
        PlainLabel {
            text: page.account.version
            color: Style.secondaryText
            font.pixelSize: Style.caption
        }
        PlainLabel {
            Layout.fillWidth: true
            text: page.tr.t("account.copyright")
            color: Style.secondaryText
            font.pixelSize: Style.caption2
            wrapMode: Text.Wrap
        }
        RowLayout {
            visible: page.account.hasUpdate
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 8
            PushButton {
                id: updateButton
            objectName: "updateButton"
                text: page.account.updateButton
                enabled: page.account.updateEnabled
                highlighted: true
                onClicked: page.catalog.updatePressed()
            }
            PlainLabel {
                objectName: "updateHint"
                visible: page.account.updateHint
                Layout.fillWidth: true
                text: page.tr.t("account.update.hint")
                color: Style.secondaryText
                font.pixelSize: Style.caption
                wrapMode: Text.Wrap
            }
        }
    }
    Divider {
        visible: page.account.signedIn
    }
    RowLayout {
        objectName: "userBlock"
        visible: page.account.signedIn
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 12
        Accessible.role: Accessible.Grouping
        Accessible.name: page.account.signedInAs
        Chip {
            objectName: "userChip"
            text: page.account.userChip
            size: 32
            fontSize: 12
            gradient: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainLabel {
                objectName: "userName"
                visible: page.account.userName !== ""
                Layout.fillWidth: true
                text: page.account.userName
                font.pixelSize: Style.subheadline
                font.weight: Font.DemiBold
            }
            PlainLabel {
                Layout.fillWidth: true
                text: page.account.userEmail
                color: Style.secondaryText
                font.pixelSize: Style.caption
            }
        }
    }
    Divider {
        visible: page.account.signedIn
    }
    RowLayout {
        objectName: "workspaceBlock"
        visible: page.account.signedIn
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 10
        Accessible.role: Accessible.Grouping
        Accessible.name: page.tr.t("account.workspace.label") + " " + page.account.workspaceLabel
        Chip {
            text: page.account.workspaceChip
            size: 24
            fontSize: 10
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            PlainLabel {
                text: page.tr.t("account.workspace.label")
                color: Style.secondaryText
                font.pixelSize: Style.caption2
            }
            PlainLabel {
                Layout.fillWidth: true
                text: page.account.workspaceLabel
                font.pixelSize: Style.subheadline
                font.weight: Font.DemiBold
            }
        }
        PushButton {
            id: switchButton
            objectName: "switchButton"
            text: page.tr.t("account.workspace.switch")
            tooltip: page.tr.t("account.workspace.switchAria")
            onClicked: page.catalog.workspaceSwitchOpened()
        }
    }
    Divider {
        visible: page.account.signedIn
    }
    RowLayout {
        visible: page.account.signedIn
        Layout.fillWidth: true
        Layout.margins: 12
        PushButton {
            id: credentialsButton
            objectName: "credentialsButton"
            text: page.tr.t("account.credentials")
            onClicked: page.catalog.credentialsOpened()
        }
        Item { Layout.fillWidth: true }
    }
    Divider {}
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        PushButton {
            id: preferencesButton
            objectName: "preferencesButton"
            text: page.tr.t("account.preferences")
            onClicked: {
                const main = page.Window.window as Main
                page.catalog.panelToggled()
                main.openPreferences()
            }
        }
        Item { Layout.fillWidth: true }
        PushButton {
            id: logoutButton
            objectName: "logoutButton"
            visible: page.account.signedIn
            text: page.tr.t("account.logout")
            onClicked: {
                const main = page.Window.window as Main
                main.handKeyboardOnAfterPanel("screen")
                page.catalog.logoutPressed()
            }
        }
    }
}
