import QtQuick
import QtQuick.Controls
import Ombrivale

// A pop-up picker whose rows are plain text: they may hold names from the service. Closed, it
// leaves Return and Enter to the dialog around it (`returnPressed`: its default button), as choice
// boxes do on Linux; open, they choose the highlighted row. Outlined 3:1 from what is around it, it
// shows the focus ring when the keys bring the keyboard to it. To a screen reader it is named by
// its label and described by its value, told anew as the arrow keys change it; its open list's
// highlighted row holds the focus, the chosen one is selected.
ComboBox {
    id: control

    property string accessibleName

    signal returnPressed()

    function passReturn(event) {
        if (popup.visible)
            event.accepted = false
        else
            returnPressed()
    }

    Keys.onReturnPressed: event => passReturn(event)
    Keys.onEnterPressed: event => passReturn(event)

    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: displayText
    Accessible.onPressAction: control.popup.open()

    AccessibleCombo {
        combo: control
        value: control.displayText
        open: control.popup.visible
    }

    background: Rectangle {
        objectName: "controlOutline"
        implicitWidth: 120
        implicitHeight: 28
        radius: 6
        color: control.down ? Qt.darker(Style.controlFill, 1.08) : Style.controlFill
        border.width: 1
        border.color: Style.controlOutline

        FocusRing {
            control: control
        }
    }
    contentItem: PlainLabel {
        leftPadding: 8
        rightPadding: control.indicator.width + control.spacing
        text: control.displayText
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    // Qt 6.4's qmllint takes ids of the file read from inside a delegate for unqualified names (binding
    // delegates to their file came with Qt 6.5): they are the file's own.
    delegate: ItemDelegate {
        id: row
        required property int index
        required property string modelData
        width: control.width // qmllint disable unqualified
        highlighted: control.highlightedIndex === index // qmllint disable unqualified
        contentItem: PlainLabel {
            text: row.modelData
            color: row.highlighted ? row.palette.highlightedText : Style.text
            Accessible.ignored: true
        }
        Accessible.role: Accessible.ListItem
        Accessible.name: modelData
        Accessible.focused: row.highlighted && control.popup.visible // qmllint disable unqualified
        Accessible.selectable: true
        Accessible.selected: control.currentIndex === index // qmllint disable unqualified
        Accessible.onPressAction: row.clicked()
    }
}
