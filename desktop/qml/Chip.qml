import QtQuick

// A badge of initials: the avatar's circle and the user's and workspaces' letters, on the avatar
// gradient (from the top-leading to the bottom-trailing corner) or on the quaternary fill. The
// gradient is painted by the canvas, which every scene graph backend shows alike; a shape with a
// gradient fill draws nothing on some OpenGL drivers.
Item {
    id: chip

    property string text
    property real size: 24
    property real fontSize: 10
    property bool gradient: false
    property real radius: size * 2 / 7
    readonly property real cornerRadius: Math.min(radius, size / 2)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        visible: !chip.gradient
        anchors.fill: parent
        radius: chip.cornerRadius
        color: Style.quaternaryFill
    }
    Canvas {
        objectName: "chipGradient"
        readonly property real corner: chip.cornerRadius
        visible: chip.gradient
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d")
            context.reset()
            const fill = context.createLinearGradient(0, 0, width, height)
            fill.addColorStop(0, Style.avatarStart)
            fill.addColorStop(1, Style.avatarEnd)
            context.fillStyle = fill
            context.beginPath()
            context.roundedRect(0, 0, width, height, corner, corner)
            context.fill()
        }
        onVisibleChanged: requestPaint()
        onCornerChanged: requestPaint()
    }
    Text {
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.gradient ? Style.onAccent : Style.text
        font.pixelSize: chip.fontSize
        font.weight: Font.DemiBold
    }
}
