import QtQuick
import QtQuick.Controls
import Ombrivale

// A search field that reports every edit the user makes (never a value set from the snapshot) and
// takes the keyboard focus whenever `focusToken` moves on.
TextField {
    id: field

    property string accessibleName
    property int focusToken: 0
    property int lastFocusToken: 0
    signal edited(string text)

    function followFocusToken() {
        if (focusToken === lastFocusToken)
            return
        lastFocusToken = focusToken
        if (focusToken !== 0)
            Qt.callLater(field.forceActiveFocus)
    }

    leftPadding: 28
    selectByMouse: true
    color: Style.text
    placeholderTextColor: Style.secondaryText
    background: FieldFrame {
        field: field
    }
    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName
    onTextEdited: edited(text)
    onFocusTokenChanged: followFocusToken()
    Component.onCompleted: followFocusToken()

    AccessibleText {
        field: field
        shown: field.displayText
    }

    Symbol {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 14
    }
}
