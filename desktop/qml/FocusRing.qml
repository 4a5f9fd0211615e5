import QtQuick
import QtQuick.Templates as T

// The keyboard focus drawn around a control, a little outside its edge, so it shows on a filled
// button as well as on a bare one.
Rectangle {
    // Any control of any style: every style's controls derive from the templates' Control.
    required property T.Control control
    property real cornerRadius: 6

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Style.focusRing
    visible: control.visualFocus
}
