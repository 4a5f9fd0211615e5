import QtQuick
import Ombrivale

// Keeps a field of a sheet in step with its view model: the field shows the model's text when it
// is made and whenever the engine changes it, and reports only the user's own edits.
QtObject {
    id: sync

    required property SheetModel source
    required property string field
    // The field must now show `text`.
    signal adopt(string text)

    function edited(text) { source.fieldEdited(field, text) }

    Component.onCompleted: adopt(source.fieldText(field))

    property Connections adoptions: Connections {
        target: sync.source
        function onFieldAdopted(name) {
            if (name === sync.field)
                sync.adopt(sync.source.fieldText(sync.field))
        }
    }
}
