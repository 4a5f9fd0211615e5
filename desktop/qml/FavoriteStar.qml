import QtQuick
import QtQuick.Controls

// The star: a press marks or unmarks the favourite (and does not open the access); its label
// names what a press does.
Item {
    id: star
    property bool favorite
    property string label
    readonly property string symbol: favorite ? "star.fill" : "star"
    signal clicked()
    width: 28
    height: 28
    Rectangle {
        width: 28
        height: 28
        radius: 6
        color: Style.quaternaryFill
        visible: pointer.containsMouse
    }
    Symbol {
        x: 6
        y: 6
        name: star.symbol
        size: 16
        color: star.favorite ? Style.favoriteYellow : Style.secondaryText
    }
    MouseArea {
        id: pointer
        width: 28
        height: 28
        hoverEnabled: true
        onClicked: star.clicked()
        onContainsMouseChanged: containsMouse ? ToolTip.show(star.label) : ToolTip.hide()
    }
}
