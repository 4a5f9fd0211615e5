import QtQuick
import Ombrivale

// A row of the list: a section's heading, or one access.
CatalogRowView {
    id: listRow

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

    cardHeight: CatalogLayout.listRowHeight

    ListCard {
        present: listRow.present
        y: listRow.topGap
        width: listRow.width
        accessId: listRow.accessId
        name: listRow.name
        badge: listRow.badge
        symbol: listRow.symbol
        favorite: listRow.favorite
        favoriteLabel: listRow.favoriteLabel
        availability: listRow.availability
        online: listRow.online
        pictureOpacity: listRow.pictureOpacity
        icon: listRow.icon
        catalog: listRow.catalog
        menu: listRow.menu
        nameTip: listRow.nameTip
        keyboard: listRow.keyboard
        rowIndex: listRow.index
        rowCurrent: listRow.current
        place: 0
    }
}
