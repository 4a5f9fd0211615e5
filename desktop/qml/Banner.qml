import QtQuick
import QtQuick.Layouts

// The warning strip above the screen, with its dismiss button.
Rectangle {
    id: banner

    property string text
    property string action
    signal activated()

    implicitHeight: row.implicitHeight + 16
    color: Style.bar
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8
        Symbol {
            name: "info.circle"
            color: Style.text
        }
        PlainLabel {
            Layout.fillWidth: true
            text: banner.text
            wrapMode: Text.Wrap
        }
        PushButton {
            objectName: "bannerButton"
            visible: banner.action !== ""
            text: banner.action
            onClicked: banner.activated()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Style.separator
    }
}
