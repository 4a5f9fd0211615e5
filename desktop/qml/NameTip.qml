import QtQuick

// The whole name of a card whose name is cut short, one tooltip for the whole list: shown while
// the pointer rests on such a card or the card holds the keyboard.
PlainToolTip {
    id: tip

    // The card it shows the name of.
    property Item card: null

    function showFor(shown: Item, name: string) {
        card = shown
        parent = shown
        text = name
        visible = true
    }
    function hideFor(shown: Item) {
        if (card !== shown)
            return
        visible = false
        card = null
    }
}
