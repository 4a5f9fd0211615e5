import QtQuick
import QtQuick.Controls

// A borderless button with a plain-text title that screen readers can press.
AbstractButton {
    id: control

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 6
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: control.clicked()
    Keys.onSpacePressed: control.clicked()

    background: Rectangle {
        radius: 5
        color: control.down ? Style.quaternaryFill : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Style.brandAccent
    }
    contentItem: PlainLabel {
        id: label
        text: control.text
        color: Style.brandAccent
        font.pixelSize: Style.callout
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
}
