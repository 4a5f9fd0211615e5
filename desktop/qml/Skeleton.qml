import QtQuick
import Ombrivale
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
        x: CatalogLayout.padding
        y: CatalogLayout.padding
        width: parent.width - 2 * CatalogLayout.padding
        columns: Math.max(1, skeleton.columns)
        columnSpacing: CatalogLayout.cardSpacing
        rowSpacing: CatalogLayout.cardSpacing
        Repeater {
            model: 6
            Rectangle {
                objectName: "placeholderCard"
                Layout.fillWidth: true
                Layout.preferredHeight: CatalogLayout.gridCardHeight
                radius: 12
                color: Style.quaternaryFill
                Accessible.ignored: true
            }
        }
    }
}
