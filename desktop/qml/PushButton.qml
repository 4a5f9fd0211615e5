import QtQuick

// A push button whose title is plain text (it may carry a version or a name from the service);
// filled with the accent colour when it is the main action.
KeyButton {
    id: control

    property string tooltip
    property bool highlighted: false

    padding: 4
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.highlighted ? control.palette.highlightedText : control.palette.buttonText
        opacity: control.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "controlOutline"
        implicitWidth: 64
        implicitHeight: 28
        radius: 6
        opacity: control.enabled ? 1 : 0.55
        color: control.highlighted ? (control.down ? Qt.darker(Style.accentFill, 1.2) : Style.accentFill)
             : control.down ? Qt.darker(control.palette.button, 1.08) : control.palette.button
        border.width: control.highlighted ? 0 : 1
        border.color: Style.controlOutline

        FocusRing {
            control: control
        }
    }
    Accessible.description: tooltip

    PlainToolTip {
        text: control.tooltip
        visible: control.hovered && control.tooltip !== ""
    }
}
