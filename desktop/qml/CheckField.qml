import QtQuick
import QtQuick.Controls

// A check box whose label is plain text; only the user's own toggles are reported (`toggled`), and
// screen readers can toggle it.
CheckBox {
    id: control

    contentItem: PlainLabel {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    Accessible.name: text
    Accessible.onPressAction: {
        control.toggle()
        control.toggled()
    }
    Accessible.onToggleAction: {
        control.toggle()
        control.toggled()
    }
}
