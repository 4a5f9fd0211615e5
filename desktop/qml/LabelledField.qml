import QtQuick
import QtQuick.Layouts

// A field of a sheet under its label, which stays as the user types where a placeholder would go.
// The field, set inside, is named by the same text for screen readers: they meet the field, not
// the label.
ColumnLayout {
    id: labelled

    property string label

    Layout.fillWidth: true
    spacing: 4

    PlainLabel {
        Layout.fillWidth: true
        text: labelled.label
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
