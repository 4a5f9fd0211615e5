import QtQuick

// The kind of access on a capsule.
Rectangle {
    property alias text: badgeText.text
    width: badgeText.implicitWidth + 16
    height: badgeText.implicitHeight + 4
    radius: height / 2
    color: Style.badgeFill
    Text {
        id: badgeText
        x: 8
        y: 2
        textFormat: Text.PlainText
        color: Style.text
        font.pixelSize: Style.caption
        font.weight: Font.Medium
        Accessible.ignored: true
    }
}
