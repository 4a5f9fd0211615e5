import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A modal sheet of the main window, shown exactly while `shown` (the snapshot's word) holds. Escape
// is the user's dismissal, unless the sheet cannot be dismissed: the sheet steps aside at once and
// reports it, and the engine's next snapshot decides whether it stays closed. A close that a
// snapshot caused reports nothing. Each time it opens the keyboard starts on `firstFocus`, and goes
// there again when that changes under a keyboard left on nothing in sight. When a sheet it
// presented goes away (`covered`), the keyboard goes back to what held it in this sheet, the button
// that opened the other as a rule, or to `firstFocus` once that is gone.
//
// Keys as on Linux desktops: Space, Return or Enter on a focused button press that button (the
// buttons take them first, as a multi-line field and an open picker take Return); Return or Enter
// that nothing took, in a one-line text field, on a closed picker or a check box, presses the
// default button when it is enabled. A sheet without a default button leaves them alone. A control
// that goes out of sight while it holds the keyboard (a retry button once its list loads) hands it
// back to `firstFocus`, so no key acts on what the user no longer sees.
Dialog {
    id: sheet

    property bool shown: false
    property bool dismissable: true
    property string accessibleName
    property AbstractButton defaultButton: null
    property Item firstFocus: null
    // A sheet above this one is open.
    property bool covered: false
    // What held the keyboard in this sheet last, while it was open, and what the sheet gave it to
    // last.
    property Item lastHolder: null
    property Item firstHeld: null
    readonly property Item keyboardHolderNow: opened ? contentItem.Window.activeFocusItem : null
    // The user pressed Escape.
    signal dismissed()

    function pressDefault() {
        if (defaultButton && defaultButton.visible && defaultButton.enabled)
            defaultButton.clicked()
    }

    function returnPressed(event) {
        if (defaultButton && defaultButton.visible)
            pressDefault()
        else
            event.accepted = false
    }

    // As from the keyboard, so a button that starts with the focus shows it.
    function focusFirst() {
        if (!opened || covered || !firstFocus)
            return
        firstFocus.forceActiveFocus(Qt.TabFocusReason)
        firstHeld = firstFocus
    }

    // Once the snapshot that opened the sheet has reached all it shows, the sheet may start elsewhere
    // (a prompt with the user name filled starts on the password): the keyboard goes there, unless
    // it has left the control the sheet first gave it.
    function settleFirstFocus() {
        if (!lastHolder || lastHolder === firstHeld)
            focusFirst()
    }

    function returnKeyboard() {
        if (!opened || covered)
            return
        if (lastHolder && lastHolder.visible && lastHolder.enabled && holds(lastHolder))
            lastHolder.forceActiveFocus(Qt.TabFocusReason)
        else
            focusFirst()
    }

    function holds(item) {
        for (let above = item; above; above = above.parent) {
            if (above === contentItem)
                return true
        }
        return false
    }

    // Whether the keyboard is on nothing the user sees in this sheet.
    function keyboardAstray() {
        const holder = contentItem.Window.activeFocusItem
        return !holder || !holder.visible || !holds(holder)
    }

    // What the sheet starts on can change while it is open (stored credentials arriving hide the
    // typed fields): keys must not go on into a field that is gone. Checked once the change has
    // shown and hidden what it will.
    function refocusIfAstray() {
        if (keyboardAstray())
            focusFirst()
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    modal: true
    // A sheet opened under another must not take the keyboard from it.
    focus: !covered
    visible: shown
    closePolicy: dismissable ? Popup.CloseOnEscape : Popup.NoAutoClose
    padding: 20
    spacing: 12
    // Not drawn (no header): the dialog's name for screen readers, which meet the dialog itself, not
    // the column inside it.
    title: accessibleName
    header: null
    footer: null
    onOpened: {
        lastHolder = null
        focusFirst()
        Qt.callLater(settleFirstFocus) // qmllint disable type
    }
    onCoveredChanged: returnKeyboard()
    onKeyboardHolderNowChanged: {
        if (keyboardHolderNow && keyboardHolderNow !== contentItem && holds(keyboardHolderNow))
            lastHolder = keyboardHolderNow
    }
    // Qt 6.4 describes Qt.callLater to qmllint as a property; it is a method.
    onFirstFocusChanged: Qt.callLater(refocusIfAstray) // qmllint disable type
    onAboutToHide: {
        if (shown)
            dismissed()
    }

    Connections {
        id: keyboardHolder
        target: sheet.opened ? sheet.contentItem.Window.activeFocusItem : null
        function onVisibleChanged() {
            if (sheet.holds(keyboardHolder.target))
                Qt.callLater(sheet.refocusIfAstray) // qmllint disable type
        }
    }

    Overlay.modal: Rectangle {
        color: Style.scrim
    }
    background: Rectangle {
        color: Style.surface
        radius: 10
        border.color: Style.separator
    }
    // What a sheet holds goes into this column (the dialog's default property).
    contentItem: ColumnLayout {
        spacing: sheet.spacing
        Accessible.ignored: true
        Keys.onReturnPressed: event => sheet.returnPressed(event)
        Keys.onEnterPressed: event => sheet.returnPressed(event)
    }
}
