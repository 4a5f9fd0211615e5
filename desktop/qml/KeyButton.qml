import QtQuick
import QtQuick.Controls

// The base of the application's buttons: the keyboard presses the focused button as Linux desktops
// do, with Space, Return or Enter, ahead of any shortcut of the window (a default button's Return
// included), and screen readers press it too. Sized like the toolkit's own buttons: the background
// or the content with its padding, whichever is larger.
AbstractButton {
    id: control

    // What the button is to screen readers: a push button, unless a button built on this one says
    // otherwise (the view switch's options are radio buttons). Its accessible reads it here, since
    // Qt Quick 6.4's buttons write their own role into `Accessible.role` as the accessibility turns
    // on, whatever the view said there.
    property int spokenRole: Accessible.Button

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Accessible.onPressAction: control.clicked()
    Keys.onShortcutOverride: event => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
    }
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
