import QtQuick
import Ombrivale

// The round avatar with the user's initials that opens the account panel; a dot tells of an update.
// Before anyone is signed in it shows a person in place of the initials.
KeyButton {
    id: avatar

    required property CatalogModel catalog
    readonly property accountRecord account: catalog.account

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
        Symbol {
            objectName: "avatarPerson"
            visible: avatar.account.initials === ""
            anchors.centerIn: parent
            name: "person"
            color: Style.onAccent
            size: 18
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

        FocusRing {
            control: avatar
            cornerRadius: width / 2
        }
    }
    Accessible.name: account.avatarLabel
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
