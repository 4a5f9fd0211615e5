import QtQuick

// An access's icon on its tinted square, or the symbol of its kind when there is no icon or its
// bytes are no image.
Rectangle {
    id: frame

    property var item
    property real size: 44

    width: size
    height: size
    radius: size * 0.25
    color: Qt.rgba(Style.brandAccent.r, Style.brandAccent.g, Style.brandAccent.b, 0.12)
    Accessible.ignored: true

    Image {
        id: picture
        objectName: "picture"
        anchors.centerIn: parent
        width: frame.size * 0.5
        height: frame.size * 0.5
        source: frame.item.icon
        sourceSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: status === Image.Ready
    }
    Symbol {
        objectName: "kindSymbol"
        anchors.centerIn: parent
        visible: picture.status !== Image.Ready
        name: frame.item.symbol
        size: frame.size * 0.5
        color: Style.brandAccent
    }
}
