import QtQuick

// A borderless button with a plain-text title.
KeyButton {
    id: control

    leftPadding: 6
    rightPadding: 6
    topPadding: 3
    bottomPadding: 3

    background: Rectangle {
        radius: 5
        color: control.down ? Style.quaternaryFill : "transparent"

        FocusRing {
            control: control
            cornerRadius: 5
        }
    }
    contentItem: PlainLabel {
        text: control.text
        color: Style.link
        font.pixelSize: Style.callout
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
}
