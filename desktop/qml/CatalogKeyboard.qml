import QtQuick

// What the catalog list's rows and cards ask of the list for the keyboard: to scroll them whole into
// view, and the way out backwards.
QtObject {
    required property ListView list

    // Scrolls the row whole into view. The list takes in the model's changes first: until then its
    // rows keep the numbers they had before them.
    function reveal(row: int) {
        list.forceLayout()
        const shown = list.itemAtIndex(row)
        if (shown) {
            const at = shown.mapToItem(list, 0, 0)
            if (at.y >= 0 && at.y + shown.height <= list.height)
                return
        }
        list.positionViewAtIndex(row, ListView.Contain)
        // Rows not built yet were placed by an estimate of their height: once built, the list
        // knows where they are.
        list.forceLayout()
        list.positionViewAtIndex(row, ListView.Contain)
    }

    // The list is one stop of the Tab key, before its rows: Shift+Tab on a card or heading goes to
    // what precedes the list, not to the list, which would give the keyboard straight back.
    function leaveBackwardOn(event: KeyEvent) {
        const backward = event.key === Qt.Key_Backtab
            || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
        if (!backward)
            return
        event.accepted = true
        const before = list.nextItemInFocusChain(false)
        if (before)
            before.forceActiveFocus(Qt.BacktabFocusReason)
    }
}
