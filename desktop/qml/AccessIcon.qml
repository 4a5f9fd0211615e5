import QtQuick

// An access's icon on its tinted square, or the symbol of its kind when there is no icon or its
// bytes are no image.
Rectangle {
    id: frame
    objectName: "accessIcon"

    // An image address, or the empty text without an icon.
    property string icon
    property string symbol
    property real size: 44

    width: size
    height: size
    radius: size * 0.25
    color: Style.iconFill
    Accessible.ignored: true

    Image {
        id: picture
        objectName: "picture"
        x: frame.size * 0.25
        y: frame.size * 0.25
        width: frame.size * 0.5
        height: frame.size * 0.5
        source: frame.icon
        // The image loads at the size drawn, times the screen's pixel ratio.
        sourceSize.width: Math.ceil(width)
        sourceSize.height: Math.ceil(height)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        // Bytes that are no picture load as an empty image rather than failing, which Qt would log.
        readonly property bool drawn: status === Image.Ready && implicitWidth > 0
        visible: drawn
    }
    Symbol {
        objectName: "kindSymbol"
        x: frame.size * 0.25
        y: frame.size * 0.25
        visible: !picture.drawn
        name: frame.symbol
        size: frame.size * 0.5
        color: Style.brandAccent
    }
}
