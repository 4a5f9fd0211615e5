import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A collapsible section's heading: a chevron, the title and the count. A click asks the engine to
// toggle the section; it opens or closes when the next snapshot says so.
AbstractButton {
    id: header

    property string title
    property int count
    property bool expanded: true

    implicitHeight: 24
    focusPolicy: Qt.StrongFocus
    contentItem: RowLayout {
        spacing: 6
        Symbol {
            name: "chevron.right"
            size: 11
            rotation: header.expanded ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 150 } }
        }
        PlainLabel {
            text: header.title
            font.pixelSize: Style.headline
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
        PlainLabel {
            text: header.count
            color: Style.secondaryText
            Accessible.ignored: true
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        color: "transparent"
        radius: 4
        border.width: header.visualFocus ? 2 : 0
        border.color: Style.brandAccent
    }
    Accessible.role: Accessible.Button
    Accessible.name: title + " (" + count + ")"
    Accessible.onPressAction: header.clicked()
}
