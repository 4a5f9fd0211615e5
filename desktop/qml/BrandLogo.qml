import QtQuick

// The product's horizontal logo for the current colour scheme, or its name when the image is
// missing.
Item {
    implicitHeight: 22
    implicitWidth: logo.status === Image.Ready ? logo.paintedWidth : name.implicitWidth
    Accessible.role: Accessible.Graphic
    Accessible.name: "Ombrivale"

    Image {
        id: logo
        height: 22
        fillMode: Image.PreserveAspectFit
        sourceSize.height: 44
        source: Style.dark ? "qrc:/Ombrivale/logo-horizontal-dark.svg" : "qrc:/Ombrivale/logo-horizontal.svg"
        visible: status === Image.Ready
        Accessible.ignored: true
    }
    Text {
        id: name
        visible: logo.status !== Image.Ready
        anchors.verticalCenter: parent.verticalCenter
        text: "Ombrivale"
        color: Style.brandAccent
        font.pixelSize: Style.headline
        font.bold: true
        Accessible.ignored: true
    }
}
