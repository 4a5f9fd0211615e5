import QtQuick
import Ombrivale

// One access, as a card of the grid (GridCard) or a row of the list (ListCard), which place its
// parts at fixed places. A click connects, the star marks a favourite, the secondary click opens
// the context menu. Offline accesses fade their pictures and still send their click: the engine
// decides what follows. For screen readers the card is one button that connects, with a named
// action that marks the favourite and a checked state while the access is one; since screen readers
// speak no checked state on a button, a favourite's description says so too. The focus ring is
// drawn outside the card at full strength, so it shows on a faded card too, while the card holds
// the keyboard and the user works with the keys. Only the card at the
// keyboard's place in the list is a stop of the Tab key; a name cut short shows whole in a tooltip
// while the pointer rests on the card, or the card holds the keyboard of a user of the keys.
AccessibleCard {
    id: card

    // A place of the grid holds no access past its row's last card.
    required property bool present
    required property string accessId
    required property string name
    required property string badge
    required property string symbol
    required property bool favorite
    required property string favoriteLabel
    required property string availability
    required property bool online
    required property real pictureOpacity
    required property string icon
    property CatalogModel catalog
    property CardMenu menu
    property NameTip nameTip
    property CatalogKeyboard keyboard
    // The row of the list that shows the card, whether it holds the keyboard's place, and the
    // card's place in it.
    property int rowIndex
    property bool rowCurrent
    property int place
    readonly property bool current: present && rowCurrent && place === catalog.rows.cursor.column
    // GridCard and ListCard tell whether the name they show is cut short.
    property bool nameCut: false
    readonly property bool showsWholeName: nameCut && (pointer.containsMouse || (activeFocus && KeyboardUse.inUse))
    // What GridCard and ListCard place goes on the card's surface.
    default property alias content: surface.data

    function open() {
        catalog.rows.cursor.placeAt(rowIndex, place)
        catalog.accessClicked(accessId)
    }
    function showMenu(x: real, y: real, byKeys: bool) { menu.openFor(card, accessId, name, x, y, byKeys) }
    function toggleFavorite() { catalog.toggleFavorite(accessId) }

    objectName: present ? "card:" + accessId : ""
    // An empty place stays built, hidden, for the next row that fills it.
    visible: present
    activeFocusOnTab: current
    onActiveFocusChanged: {
        if (!activeFocus || !present)
            return
        catalog.rows.cursor.placeAt(rowIndex, place)
        keyboard.reveal(rowIndex)
    }
    onCurrentChanged: {
        if (!current)
            focus = false
    }
    onShowsWholeNameChanged: showsWholeName ? nameTip.showFor(card, name) : nameTip.hideFor(card)
    // A card reused for another access while its name shows.
    onNameChanged: {
        if (showsWholeName)
            nameTip.showFor(card, name)
    }
    // Scrolled away under the pointer: its row is set aside.
    onVisibleChanged: {
        if (!visible)
            nameTip.hideFor(card)
    }
    spokenName: name
    spokenDescription: badge + ", " + availability + (favorite ? ", " + catalog.tr.t("catalog.item.starred") : "")
    starred: favorite
    favoriteAction: favoriteLabel
    onActivated: open()
    onFavoriteRequested: toggleFavorite()
    // Makes the card one that screen readers meet; the card answers them itself.
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()
    Keys.onMenuPressed: showMenu(width / 2, height / 2, true)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier) {
            event.accepted = true
            showMenu(width / 2, height / 2, true)
            return
        }
        keyboard.leaveBackwardOn(event)
    }

    Rectangle {
        id: surface
        objectName: "cardSurface"
        width: card.width
        height: card.height
        radius: 12
        color: Style.surface
        border.width: 1
        border.color: Style.separator
        // Under what GridCard and ListCard place on the surface, so the star takes its own clicks.
        MouseArea {
            id: pointer
            width: card.width
            height: card.height
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    card.showMenu(mouse.x, mouse.y, false)
                else
                    card.open()
            }
        }
    }
    Rectangle {
        objectName: "cardFocusRing"
        x: -3
        y: -3
        width: card.width + 6
        height: card.height + 6
        radius: surface.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Style.focusRing
        visible: card.activeFocus && KeyboardUse.inUse
    }
}
