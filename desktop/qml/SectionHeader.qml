import QtQuick
import QtQuick.Controls

// A collapsible section's heading: a chevron, the title and the count. A click asks the engine to
// toggle the section; it opens or closes when the next snapshot says so.
AbstractButton {
    id: header

    property string title
    property int count
    property bool expanded: true

    implicitHeight: 24
    focusPolicy: Qt.StrongFocus
    contentItem: Item {
        Symbol {
            y: (parent.height - height) / 2
            name: "chevron.right"
            size: 11
            rotation: header.expanded ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 150 } }
        }
        // No ids inside: the button builds its content item late.
        Row {
            x: 17
            y: (parent.height - height) / 2
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.title
                textFormat: Text.PlainText
                color: Style.text
                font.pixelSize: Style.headline
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.count
                color: Style.secondaryText
                font.pixelSize: Style.body
                Accessible.ignored: true
            }
        }
    }
    background: Rectangle {
        color: "transparent"
        radius: 4
        border.width: header.visualFocus ? 2 : 0
        border.color: Style.focusRing
    }
    Accessible.role: Accessible.Button
    Accessible.name: title + " (" + count + ")"
    Accessible.onPressAction: header.clicked()
}
