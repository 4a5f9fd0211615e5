import QtQuick

// The access's name, on one line.
Text {
    textFormat: Text.PlainText
    color: Style.text
    font.pixelSize: Style.headline
    font.weight: Font.DemiBold
    elide: Text.ElideRight
    maximumLineCount: 1
    Accessible.ignored: true
}
