import QtQuick

// Secondary text: a hint, a caption or a description.
PlainLabel {
    color: Style.secondaryText
    font.pixelSize: Style.caption
    wrapMode: Text.Wrap
}
