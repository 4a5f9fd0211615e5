import QtQuick

// A sheet's or window's title, in the headline style.
PlainLabel {
    font.pixelSize: Style.headline
    font.weight: Font.DemiBold
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
}
