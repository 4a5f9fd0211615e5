import QtQuick
import QtQuick.Controls
import Ombrivale

// One access, as a card of the grid (GridCard) or a row of the list (ListCard), which place its
// parts at fixed places. A click connects, the star marks a favourite, the secondary click opens
// the context menu. Offline accesses are drawn faded and still send their click: the engine
// decides what follows. For screen readers the card is one button; its toggle marks a favourite.
Rectangle {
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
    required property real cardOpacity
    required property string icon
    property CatalogModel catalog
    property CardMenu menu

    function open() { catalog.accessClicked(accessId) }
    function showMenu(x, y) { menu.openFor(card, accessId, x, y) }
    function toggleFavorite() { catalog.toggleFavorite(accessId) }

    objectName: present ? "card:" + accessId : ""
    // An empty place stays built, hidden, for the next row that fills it.
    visible: present
    opacity: cardOpacity
    radius: 12
    color: Style.surface
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? Style.brandAccent : Style.separator
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: badge + ", " + availability
    Accessible.focusable: true
    Accessible.onPressAction: open()
    Accessible.onToggleAction: toggleFavorite()
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()
    Keys.onMenuPressed: showMenu(width / 2, height / 2)

    MouseArea {
        width: card.width
        height: card.height
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                card.showMenu(mouse.x, mouse.y)
            else
                card.open()
        }
    }

    // The access's name, on one line.
    component Name: Text {
        textFormat: Text.PlainText
        color: Style.text
        font.pixelSize: Style.headline
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true
    }

    // The kind of access on a capsule.
    component KindBadge: Rectangle {
        property alias text: badgeText.text
        width: badgeText.implicitWidth + 16
        height: badgeText.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(Style.brandAccent.r, Style.brandAccent.g, Style.brandAccent.b, 0.15)
        Text {
            id: badgeText
            x: 8
            y: 2
            textFormat: Text.PlainText
            color: Style.text
            font.pixelSize: Style.caption
            font.weight: Font.Medium
            Accessible.ignored: true
        }
    }

    // A dot, green while the access is online, and the words.
    component Availability: Item {
        property bool online
        property alias text: availabilityText.text
        width: 12 + availabilityText.implicitWidth
        height: availabilityText.implicitHeight
        Rectangle {
            y: (parent.height - 7) / 2
            width: 7
            height: 7
            radius: 3.5
            color: parent.online ? Style.online : Style.secondaryText
        }
        Text {
            id: availabilityText
            x: 12
            textFormat: Text.PlainText
            color: Style.secondaryText
            font.pixelSize: Style.caption
            Accessible.ignored: true
        }
    }

    // The star: a press marks or unmarks the favourite (and does not open the access); its label
    // names what a press does.
    component FavoriteStar: Item {
        id: star
        property bool favorite
        property string label
        readonly property string symbol: favorite ? "star.fill" : "star"
        signal clicked()
        width: 28
        height: 28
        Rectangle {
            width: 28
            height: 28
            radius: 6
            color: Style.quaternaryFill
            visible: pointer.containsMouse
        }
        Symbol {
            x: 6
            y: 6
            name: star.symbol
            size: 16
            color: star.favorite ? Style.favoriteYellow : Style.secondaryText
        }
        MouseArea {
            id: pointer
            width: 28
            height: 28
            hoverEnabled: true
            onClicked: star.clicked()
            onContainsMouseChanged: containsMouse ? ToolTip.show(star.label) : ToolTip.hide()
        }
    }
}
