import QtQuick

// Text that is never read as markup: names and addresses come from the service, and rich text
// would fetch any image address a name holds.
Text {
    textFormat: Text.PlainText
    color: Style.text
    font.pixelSize: Style.body
    elide: wrapMode === Text.NoWrap ? Text.ElideRight : Text.ElideNone
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
