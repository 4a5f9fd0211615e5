import QtQuick

// One of the application's symbols, in a colour.
Image {
    property string name
    property color color: Style.secondaryText
    property real size: 16

    width: size
    height: size
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2)
    source: name !== "" ? Style.symbol(name, color) : ""
    fillMode: Image.PreserveAspectFit
    Accessible.ignored: true
}
