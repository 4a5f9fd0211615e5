import QtQuick
import QtQuick.Templates as T
import Ombrivale

// The keyboard focus drawn around a control, a little outside its edge, so it shows on a filled
// button as well as on a bare one. A control shows it while it holds the keyboard and the user
// works with the keys (their last press was a key's, wherever the keyboard was then put), or when
// the keyboard came to it from the keys (its visual focus); a text field whenever it holds the
// keyboard, as the caret does.
Rectangle {
    // Any control of any style (every style's controls derive from the templates' Control), or a
    // text field.
    required property Item control
    property real cornerRadius: 6

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Style.focusRing
    visible: {
        const asControl = control as T.Control
        if (!asControl)
            return control.activeFocus
        return asControl.visualFocus || (asControl.activeFocus && KeyboardUse.inUse)
    }
}
