import QtQuick
import Ombrivale
import QtQuick.Controls

// A one-line text field of a sheet, in step with its view model, under its label (LabelledField),
// which is its name.
TextField {
    id: control

    required property SheetModel source
    required property string field
    property string label

    selectByMouse: true
    color: Style.text
    background: FieldFrame {
        field: control
    }
    Accessible.role: Accessible.EditableText
    Accessible.name: label
    // Setting `text` from the model is no edit of the user's: textEdited stays quiet.
    onTextEdited: sync.edited(text)

    FieldSync {
        id: sync
        source: control.source
        field: control.field
        onAdopt: value => control.text = value
    }
    AccessibleText {
        field: control
        shown: control.displayText
    }
}
