pragma Singleton
import QtQuick
import QtQuick.Templates as T

// The arrow keys in a group of radio buttons, as on Linux: Left and Up move to the option before,
// Right and Down to the option after, and choose it, passing over an option that cannot be chosen;
// past the first or the last nothing moves.
// Tab stops once in such a group, on the chosen option, so the others take the keyboard from the
// arrows or a click alone. The options of one group are the buttons that stand side by side in
// one parent, in their order, with no other button among them.
QtObject {
    // Takes the arrow keys pressed on `option`; any other key goes on as it came.
    function arrowPressed(option: T.AbstractButton, event: KeyEvent) {
        const step = stepOf(event.key)
        event.accepted = step !== 0
        if (step === 0)
            return
        const options = Array.from(option.parent.children)
                             .filter(item => item instanceof T.AbstractButton && item.visible && item.enabled)
        const neighbour = options[options.indexOf(option) + step] as T.AbstractButton
        if (!neighbour)
            return
        neighbour.forceActiveFocus(Qt.TabFocusReason)
        neighbour.clicked()
    }

    function stepOf(key: int): int {
        switch (key) {
        case Qt.Key_Left:
        case Qt.Key_Up:
            return -1
        case Qt.Key_Right:
        case Qt.Key_Down:
            return 1
        default:
            return 0
        }
    }
}
