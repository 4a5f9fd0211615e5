import QtQuick
import QtQuick.Controls

// A pop-up picker whose rows are plain text: they may hold names from the service.
ComboBox {
    id: control

    property string accessibleName

    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: displayText
    Accessible.onPressAction: control.popup.open()

    contentItem: PlainLabel {
        leftPadding: 8
        rightPadding: control.indicator.width + control.spacing
        text: control.displayText
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
    delegate: ItemDelegate {
        id: row
        required property int index
        required property string modelData
        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: PlainLabel {
            text: row.modelData
            color: row.highlighted ? row.palette.highlightedText : Style.text
            Accessible.ignored: true
        }
        Accessible.role: Accessible.ListItem
        Accessible.name: modelData
        Accessible.onPressAction: row.clicked()
    }
}
