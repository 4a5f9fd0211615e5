import QtQuick
import Ombrivale
import QtQuick.Controls

// A multi-line field of a sheet in step with its view model, in a monospaced font (a pasted key).
// A text area has no signal for the user's edits alone, so a change the model makes is marked and
// not reported. Tab and Shift+Tab move the focus on, as in every other field: a tab typed into a
// key would corrupt it.
TextArea {
    id: control

    required property SheetModel source
    required property string field
    property string accessibleName
    property bool adopting: false

    selectByMouse: true
    wrapMode: TextEdit.WrapAnywhere
    color: Style.text
    selectionColor: Style.accentFill
    font.family: "monospace"
    font.pixelSize: Style.caption
    background: null
    Accessible.role: Accessible.EditableText
    Accessible.multiLine: true
    Accessible.name: accessibleName
    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    onTextChanged: {
        if (!adopting)
            sync.edited(text)
    }

    FieldSync {
        id: sync
        source: control.source
        field: control.field
        onAdopt: value => {
            if (control.text === value)
                return
            control.adopting = true
            control.text = value
            control.adopting = false
        }
    }
    AccessibleText {
        field: control
        shown: control.text
    }
}
