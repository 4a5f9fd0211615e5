import QtQuick
import Ombrivale

// An access as a card of the grid: icon and star at the top, the name, then the kind and the
// availability; a strip of the accent colour along the top edge.
AccessCard {
    id: card

    height: CatalogLayout.gridCardHeight
    nameCut: cardName.truncated

    // The top of a card-shaped fill seen through a window 3 points high: the strip follows the
    // rounded corners with a plain rectangular clip.
    Item {
        objectName: "cardStrip"
        width: card.width
        height: 3
        clip: true
        opacity: card.pictureOpacity
        Rectangle {
            width: card.width
            height: card.height
            radius: 12
            color: Style.cardStrip
        }
    }

    AccessIcon {
        x: 16
        y: 16
        size: 44
        opacity: card.pictureOpacity
        icon: card.icon
        symbol: card.symbol
    }
    FavoriteStar {
        objectName: "star"
        x: card.width - 16 - width
        y: 16
        favorite: card.favorite
        label: card.favoriteLabel
        onClicked: card.toggleFavorite()
    }
    CardName {
        id: cardName
        objectName: "cardName"
        x: 16
        y: badge.y - 6 - height
        width: card.width - 32
        text: card.name
    }
    KindBadge {
        id: badge
        x: 16
        y: card.height - 16 - height
        text: card.badge
    }
    Availability {
        objectName: "availability"
        x: badge.x + badge.width + 8
        y: badge.y + (badge.height - height) / 2
        online: card.online
        text: card.availability
    }
}
