import QtQuick
import QtQuick.Controls

// A push button whose title is plain text (it may carry a version or a name from the service) and
// that screen readers can press.
Button {
    id: control

    property string tooltip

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
        implicitWidth: 64
        implicitHeight: 28
        radius: 6
        opacity: control.enabled ? 1 : 0.55
        color: control.highlighted ? (control.down ? Qt.darker(Style.brandAccent, 1.2) : Style.brandAccent)
             : control.down ? Qt.darker(control.palette.button, 1.08) : control.palette.button
        border.width: control.visualFocus ? 2 : control.highlighted ? 0 : 1
        border.color: control.visualFocus ? Style.brandAccent : Style.separator
    }
    Accessible.name: text
    Accessible.description: tooltip
    Accessible.onPressAction: control.clicked()

    PlainToolTip {
        text: control.tooltip
        visible: control.hovered && control.tooltip !== ""
    }
}
