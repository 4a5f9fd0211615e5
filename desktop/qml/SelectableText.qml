import QtQuick

// A text the user reads and may need to copy (an address, a public key): once it holds the
// keyboard the keys select it (Shift with the arrows, Ctrl+A) and copy it (Ctrl+C), and it shows
// the focus ring. Whether Tab stops on it is the user's of it to say (`activeFocusOnTab`).
TextEdit {
    id: control

    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    Accessible.readOnly: true
    Accessible.focusable: activeFocusOnTab

    FocusRing {
        control: control
        cornerRadius: 4
    }
}
