import QtQuick

// A borderless button that shows a symbol; its label is its tooltip and accessible name.
KeyButton {
    id: control

    property string symbol
    property color symbolColor: Style.text
    property real symbolSize: 16
    property string label
    // Drawn as the chosen option of a group (the view switch).
    property bool chosen: false

    padding: 6
    contentItem: Item {
        implicitWidth: control.symbolSize
        implicitHeight: control.symbolSize
        Symbol {
            anchors.centerIn: parent
            name: control.symbol
            size: control.symbolSize
            color: !control.enabled ? Style.secondaryText : control.chosen ? Style.accentFillText : control.symbolColor
        }
    }
    background: Rectangle {
        implicitWidth: 28
        implicitHeight: 28
        radius: 6
        color: control.chosen ? Style.accentFill
             : control.down ? Style.quaternaryFill
             : control.hovered ? Style.quaternaryFill : "transparent"

        FocusRing {
            control: control
        }
    }
    Accessible.name: label

    PlainToolTip {
        text: control.label
        visible: control.hovered && control.label !== ""
    }
}
