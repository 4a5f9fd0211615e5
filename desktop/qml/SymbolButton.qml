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
            color: control.enabled ? control.symbolColor : Style.secondaryText
        }
    }
    background: Rectangle {
        implicitWidth: 28
        implicitHeight: 28
        radius: 6
        color: control.chosen ? Style.selection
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
