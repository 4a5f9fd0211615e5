import QtQuick
import QtQuick.Controls

// A check box whose label is plain text; only the user's own toggles are reported (`toggled`), and
// screen readers can toggle it. Its box stands out 3:1 from what is around it, checked or not, and
// shows the focus ring when the keys bring the keyboard to it.
CheckBox {
    id: control

    indicator: Rectangle {
        objectName: "controlOutline"
        x: control.leftPadding
        y: control.topPadding + Math.round((control.availableHeight - height) / 2)
        implicitWidth: 16
        implicitHeight: 16
        radius: 3
        color: control.checked ? Style.brandAccent : control.down ? Style.quaternaryFill : Style.surface
        border.width: 1
        border.color: control.checked ? Style.brandAccent : Style.controlOutline

        Symbol {
            anchors.centerIn: parent
            visible: control.checked
            name: "checkmark"
            color: Style.onAccent
            size: 12
        }
        FocusRing {
            control: control
            cornerRadius: 3
        }
    }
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
