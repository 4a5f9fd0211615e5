import QtQuick
import Ombrivale

// An access as a row of the list: icon, name, then the kind and the availability in columns that
// line up from row to row, and the star.
AccessCard {
    id: card

    height: CatalogLayout.listRowHeight
    nameCut: cardName.truncated

    AccessIcon {
        x: 14
        y: 12
        size: 32
        opacity: card.pictureOpacity
        icon: card.icon
        symbol: card.symbol
    }
    CardName {
        id: cardName
        objectName: "cardName"
        x: 60
        y: (card.height - height) / 2
        width: badge.x - 14 - x
        text: card.name
    }
    KindBadge {
        id: badge
        x: availability.x - 14 - 140
        y: (card.height - height) / 2
        text: card.badge
    }
    Availability {
        id: availability
        objectName: "availability"
        x: star.x - 14 - 120
        y: (card.height - height) / 2
        online: card.online
        text: card.availability
    }
    FavoriteStar {
        id: star
        objectName: "star"
        x: card.width - 14 - width
        y: 14
        favorite: card.favorite
        label: card.favoriteLabel
        onClicked: card.toggleFavorite()
    }
}
