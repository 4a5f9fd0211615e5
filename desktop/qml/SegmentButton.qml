import QtQuick
import QtQuick.Templates as T

// One option of a segmented picker. A radio button to screen readers, so the chosen one reads as
// checked within its named group; the chosen one is drawn selected. `chosen` is the snapshot's
// word: a click sends the choice and checks nothing itself, the next snapshot shows it. Space,
// Return and Enter choose it, as they press the application's other buttons. As in any group of
// radio buttons on Linux, Tab stops once in the group, on the chosen option, and the arrow keys
// move to the option before or after and choose it (RadioGroup).
T.RadioButton {
    id: control

    property bool chosen: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    focusPolicy: chosen ? Qt.StrongFocus : Qt.ClickFocus
    // The options touch: the focused one is drawn above the others, or its ring would lie under them.
    z: activeFocus ? 1 : 0
    autoExclusive: false
    checked: chosen
    onToggled: checked = Qt.binding(() => control.chosen)
    Accessible.name: text
    Accessible.onPressAction: control.clicked()
    Keys.onShortcutOverride: event => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
    }
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    Keys.onPressed: event => RadioGroup.arrowPressed(control, event)

    background: Rectangle {
        objectName: "controlOutline"
        implicitHeight: 28
        color: control.chosen ? Style.accentFill : control.down ? Style.quaternaryFill : control.palette.button
        border.width: 1
        border.color: Style.controlOutline

        FocusRing {
            control: control
            cornerRadius: 0
        }
    }
    contentItem: PlainLabel {
        text: control.text
        color: control.chosen ? Style.accentFillText : Style.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
