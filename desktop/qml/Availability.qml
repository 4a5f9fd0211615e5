import QtQuick

// A dot, green while the access is online, and the words.
Item {
    id: availability
    property bool online
    property alias text: availabilityText.text
    width: 12 + availabilityText.implicitWidth
    height: availabilityText.implicitHeight
    Rectangle {
        y: (availability.height - 7) / 2
        width: 7
        height: 7
        radius: 3.5
        color: availability.online ? Style.online : Style.secondaryText
    }
    Text {
        id: availabilityText
        x: 12
        textFormat: Text.PlainText
        color: Style.secondaryText
        font.pixelSize: Style.caption
        Accessible.ignored: true
    }
}
