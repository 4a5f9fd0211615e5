import QtQuick

// What a text field is drawn in: the fill, an outline that stands out 3:1 from what is around it
// in either theme (drawn as a danger while what the field holds is wrong), and the focus ring while
// the field holds the keyboard.
Rectangle {
    id: frame

    required property Item field
    property bool invalid: false

    objectName: "controlOutline"
    implicitWidth: 120
    implicitHeight: 24
    radius: 4
    color: Style.surface
    border.width: 1
    border.color: invalid ? Style.danger : Style.controlOutline

    FocusRing {
        control: frame.field
        cornerRadius: frame.radius
    }
}
