import QtQuick
import QtQuick.Layouts

// The loading placeholder: six empty cards in the grid's columns.
Item {
    id: skeleton

    property string label
    property int columns: 1

    enabled: false
    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    GridLayout {
        x: 20
        y: 20
        width: parent.width - 40
        columns: Math.max(1, skeleton.columns)
        columnSpacing: 16
        rowSpacing: 16
        Repeater {
            model: 6
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 150
                radius: 12
                color: Style.quaternaryFill
                Accessible.ignored: true
            }
        }
    }
}
