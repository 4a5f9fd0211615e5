import QtQuick
import Ombrivale
import QtQuick.Controls

// The context menu of an access card, one for the whole list. Its entries are worked out when it
// opens and act on the access it was opened for, whatever the snapshots do meanwhile.
Menu {
    id: menu

    required property CatalogModel catalog
    property string accessId
    property var entries: ({})

    function openFor(card, id, x, y) {
        accessId = id
        entries = catalog.cardMenu(id)
        popup(card, x, y)
    }

    MenuItem {
        text: menu.entries.favoriteLabel ?? ""
        Accessible.onPressAction: triggered()
        onTriggered: menu.catalog.toggleFavorite(menu.accessId)
    }
    MenuItem {
        visible: !!menu.entries.copyLink
        height: visible ? implicitHeight : 0
        text: menu.catalog.tr.t("catalog.item.copyLink")
        Accessible.onPressAction: triggered()
        onTriggered: menu.catalog.copyText(menu.entries.copyLink)
    }
    MenuItem {
        visible: menu.entries.useOtherCredential === true
        height: visible ? implicitHeight : 0
        text: menu.catalog.tr.t("dialogs.credential.useOtherCredential")
        Accessible.onPressAction: triggered()
        onTriggered: menu.catalog.useOtherCredential(menu.accessId)
    }
}
