import QtQuick
import QtQuick.Shapes

// A badge of initials: the avatar's circle and the user's and workspaces' letters, on the avatar
// gradient (from the top-leading to the bottom-trailing corner) or on the quaternary fill.
Item {
    id: chip

    property string text
    property real size: 24
    property real fontSize: 10
    property bool gradient: false
    property real radius: size * 2 / 7

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeWidth: -1
            fillColor: chip.gradient ? "transparent" : Style.quaternaryFill
            fillGradient: chip.gradient ? diagonal : null
            PathSvg {
                path: {
                    const s = chip.size
                    const r = Math.min(chip.radius, s / 2)
                    return "M " + r + " 0 H " + (s - r) + " A " + r + " " + r + " 0 0 1 " + s + " " + r
                        + " V " + (s - r) + " A " + r + " " + r + " 0 0 1 " + (s - r) + " " + s
                        + " H " + r + " A " + r + " " + r + " 0 0 1 0 " + (s - r)
                        + " V " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
                }
            }
        }
    }
    LinearGradient {
        id: diagonal
        x1: 0
        y1: 0
        x2: chip.size
        y2: chip.size
        GradientStop { position: 0; color: Style.avatarStart }
        GradientStop { position: 1; color: Style.avatarEnd }
    }
    Text {
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: chip.gradient ? "white" : Style.text
        font.pixelSize: chip.fontSize
        font.weight: Font.DemiBold
    }
}
