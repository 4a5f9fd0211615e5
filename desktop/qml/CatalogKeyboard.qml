import QtQuick

// What the catalog list's rows and cards ask of the list for the keyboard: to scroll them whole into
// view, and the way out backwards.
QtObject {
    required property ListView list

    // How far the focus ring of a card or heading stands outside it: the ring shows whole too.
    readonly property real ringOutset: 3

    // Scrolls the row whole into view, with the ring round its card or heading, and the list's
    // margin at either end. The list takes in the model's changes first: until then its rows keep
    // the numbers they had before them.
    function reveal(row: int) {
        list.forceLayout()
        if (shown(row, ringOutset, ringOutset).within)
            return
        list.positionViewAtIndex(row, ListView.Contain)
        // Rows not built yet were placed by an estimate of their height: once built, the list
        // knows where they are.
        list.forceLayout()
        list.positionViewAtIndex(row, ListView.Contain)
        // Contained, a row stands on the list's edge, which would cut its ring.
        const place = shown(row, row === 0 ? list.topMargin : ringOutset,
                            row === list.count - 1 ? list.bottomMargin : ringOutset)
        list.contentY += place.above < 0 ? place.above : Math.max(0, place.below - list.height)
    }

    // Where the row's card or heading stands in the list, this much more above and below it: its
    // top and foot, and whether both are in view. A row's space above its card is not its own.
    function shown(row: int, above: real, below: real): var {
        const item = list.itemAtIndex(row) as CatalogRowView
        if (!item)
            return {within: false, above: 0, below: 0}
        const at = item.mapToItem(list, 0, 0).y
        const top = at + item.topGap - above
        const foot = at + item.height + below
        return {within: top >= 0 && foot <= list.height, above: top, below: foot}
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
