import QtQuick
import Ombrivale
import QtQuick.Controls

// The round avatar with the user's initials that opens the account panel; a dot tells of an update.
ToolButton {
    id: avatar

    required property CatalogModel catalog
    readonly property var account: catalog.account

    implicitWidth: 36
    implicitHeight: 36
    contentItem: Item {
        Chip {
            objectName: "avatarChip"
            anchors.centerIn: parent
            text: avatar.account.initials
            size: 28
            fontSize: 12
            gradient: true
            radius: 14
        }
        Rectangle {
            visible: avatar.account.updateDot
            x: parent.width / 2 + 14 - width + 1.5
            y: parent.height / 2 - 14 - 1.5
            width: 9 + 3
            height: width
            radius: width / 2
            color: Style.brandAccent
            border.width: 1.5
            border.color: Style.bar
        }
    }
    background: Rectangle {
        radius: width / 2
        color: avatar.hovered ? Style.quaternaryFill : "transparent"
        border.width: avatar.visualFocus ? 2 : 0
        border.color: Style.brandAccent
    }
    Accessible.role: Accessible.Button
    Accessible.name: account.avatarLabel
    Accessible.onPressAction: avatar.clicked()
    onClicked: catalog.panelToggled()

    PlainToolTip {
        text: avatar.account.avatarLabel
        visible: avatar.hovered && !panel.visible
    }

    AccountPanel {
        id: panel
        objectName: "accountPanel"
        catalog: avatar.catalog
        y: avatar.height + 6
    }
}
