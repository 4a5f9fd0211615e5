import QtQuick
import Ombrivale
import QtQuick.Controls

// A masked field for a password, in step with its view model, under its label (LabelledField),
// which is its name. Screen readers get what a password field must give them (its name, its role,
// one mask per character), never the password: the accessibility bridge reads the field's `text`
// property, which here is shadowed by the masked text. The password itself stays inside the field
// and leaves it only as an edit.
TextField {
    id: control

    required property SheetModel source
    required property string field
    property string label
    // Why what the field holds is wrong (a password the service refused), or empty: the field is
    // outlined as wrong, and a screen reader hears why with it. Qt Quick 6.4 offers no state to
    // tell a field invalid.
    property string invalidReason
    readonly property string text: displayText
    property bool adopting: false

    function typed() { return getText(0, length) }

    function adopt(value) {
        if (typed() === value)
            return
        adopting = true
        remove(0, length)
        insert(0, value)
        adopting = false
    }

    echoMode: TextInput.Password
    inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    selectByMouse: true
    color: Style.text
    background: FieldFrame {
        field: control
        invalid: control.invalidReason !== ""
    }
    Accessible.role: Accessible.EditableText
    Accessible.name: label
    Accessible.description: invalidReason
    // The echo mode alone makes the bridge present a password field. Qt also raises this flag as a
    // screen reader turns up, and with it raised the field has no name at all: a password field must
    // still tell what it is for.
    Accessible.onPasswordEditChanged: {
        if (Accessible.passwordEdit)
            Accessible.passwordEdit = false
    }
    // insert() and remove() count as edits to the field itself: only the user's are reported.
    onTextEdited: {
        if (!adopting)
            sync.edited(typed())
    }

    FieldSync {
        id: sync
        source: control.source
        field: control.field
        onAdopt: value => control.adopt(value)
    }
    AccessibleText {
        field: control
        shown: control.displayText
    }
}
