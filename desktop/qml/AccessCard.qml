import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// One access: a card of the grid or a row of the list. A click connects, the star marks a
// favourite, the secondary click opens the context menu. Offline accesses are drawn faded and
// still send their click: the engine decides what follows.
Item {
    id: card

    required property var item
    property bool grid: true
    property CatalogModel catalog
    property CardMenu menu

    function open() { catalog.accessClicked(item.id) }
    function showMenu(x, y) { menu.openFor(card, item.id, x, y) }

    objectName: "card:" + item.id
    implicitHeight: grid ? 150 : 56
    height: implicitHeight
    opacity: item.opacity
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: item.name
    Accessible.description: item.badge + ", " + item.availability
    Accessible.focusable: true
    Accessible.onPressAction: card.open()
    Accessible.onToggleAction: card.catalog.toggleFavorite(card.item.id)
    Keys.onReturnPressed: open()
    Keys.onEnterPressed: open()
    Keys.onSpacePressed: open()
    Keys.onMenuPressed: showMenu(width / 2, height / 2)

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Style.surface
        border.width: card.activeFocus ? 2 : 1
        border.color: card.activeFocus ? Style.brandAccent : Style.separator
    }
    // The grid card's accent strip, cut to the card's rounded top corners.
    Item {
        visible: card.grid
        width: parent.width
        height: 3
        clip: true
        Rectangle {
            width: card.width
            height: card.height
            radius: 12
            color: Qt.rgba(Style.brandAccent.r, Style.brandAccent.g, Style.brandAccent.b, 0.85)
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                card.showMenu(mouse.x, mouse.y)
            else
                card.open()
        }
    }
    Loader {
        anchors.fill: parent
        anchors.topMargin: card.grid ? 16 : 0
        anchors.bottomMargin: card.grid ? 16 : 0
        anchors.leftMargin: card.grid ? 16 : 14
        anchors.rightMargin: card.grid ? 16 : 14
        sourceComponent: card.grid ? gridContent : listContent
    }

    Component {
        id: gridContent
        ColumnLayout {
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                AccessIcon {
                    item: card.item
                    size: 44
                    Layout.alignment: Qt.AlignTop
                }
                Item { Layout.fillWidth: true }
                StarButton {
                    objectName: "star"
                    Layout.alignment: Qt.AlignTop
                    favorite: card.item.favorite
                    label: card.item.favoriteLabel
                    onClicked: card.catalog.toggleFavorite(card.item.id)
                }
            }
            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 12
            }
            PlainLabel {
                objectName: "cardName"
                Layout.fillWidth: true
                text: card.item.name
                font.pixelSize: Style.headline
                font.weight: Font.DemiBold
                maximumLineCount: 1
                Accessible.ignored: true
            }
            RowLayout {
                Layout.topMargin: 6
                spacing: 8
                Badge { text: card.item.badge }
                Availability {
                    objectName: "availability"
                    online: card.item.online
                    text: card.item.availability
                }
            }
        }
    }
    Component {
        id: listContent
        RowLayout {
            spacing: 14
            AccessIcon {
                item: card.item
                size: 32
            }
            PlainLabel {
                objectName: "cardName"
                Layout.fillWidth: true
                text: card.item.name
                font.pixelSize: Style.headline
                font.weight: Font.DemiBold
                maximumLineCount: 1
                Accessible.ignored: true
            }
            Item {
                Layout.preferredWidth: 140
                Layout.fillHeight: true
                Badge {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.item.badge
                }
            }
            Item {
                Layout.preferredWidth: 120
                Layout.fillHeight: true
                Availability {
                    objectName: "availability"
                    anchors.verticalCenter: parent.verticalCenter
                    online: card.item.online
                    text: card.item.availability
                }
            }
            StarButton {
                objectName: "star"
                favorite: card.item.favorite
                label: card.item.favoriteLabel
                onClicked: card.catalog.toggleFavorite(card.item.id)
            }
        }
    }

    component Badge: Rectangle {
        property alias text: badgeText.text
        implicitWidth: badgeText.implicitWidth + 16
        implicitHeight: badgeText.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(Style.brandAccent.r, Style.brandAccent.g, Style.brandAccent.b, 0.15)
        Accessible.ignored: true
        Text {
            id: badgeText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: Style.text
            font.pixelSize: Style.caption
            font.weight: Font.Medium
        }
    }
    component Availability: Row {
        property bool online
        property alias text: availabilityText.text
        readonly property color dotColor: dot.color
        spacing: 5
        Accessible.ignored: true
        Rectangle {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: parent.online ? Style.online : Style.secondaryText
        }
        Text {
            id: availabilityText
            textFormat: Text.PlainText
            color: Style.secondaryText
            font.pixelSize: Style.caption
        }
    }
    component StarButton: SymbolButton {
        property bool favorite
        symbol: favorite ? "star.fill" : "star"
        symbolColor: favorite ? Style.favoriteYellow : Style.secondaryText
        focusPolicy: Qt.NoFocus
    }
}
