import QtQuick
import QtQuick.Controls

// One option of a segmented picker; the chosen one is drawn selected.
AbstractButton {
    id: control

    property bool chosen: false

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: chosen
    Accessible.onPressAction: control.clicked()
    Keys.onSpacePressed: control.clicked()

    background: Rectangle {
        color: control.chosen ? Style.selection : control.down ? Style.quaternaryFill : control.palette.button
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Style.brandAccent : Style.separator
    }
    contentItem: PlainLabel {
        id: label
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
