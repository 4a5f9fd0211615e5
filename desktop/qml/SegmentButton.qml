import QtQuick

// One option of a segmented picker; the chosen one is drawn selected.
KeyButton {
    id: control

    property bool chosen: false

    leftPadding: 12
    rightPadding: 12
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: chosen

    background: Rectangle {
        implicitHeight: 28
        color: control.chosen ? Style.selection : control.down ? Style.quaternaryFill : control.palette.button
        border.width: 1
        border.color: Style.separator

        FocusRing {
            control: control
            cornerRadius: 0
        }
    }
    contentItem: PlainLabel {
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
