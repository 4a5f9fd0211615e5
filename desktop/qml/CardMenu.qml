import QtQuick
import QtQuick.Controls
import Ombrivale

// The context menu of an access card, one for the whole list. Its entries are worked out when it
// opens (absent ones are not there at all) and act on the access it opened for, whatever the
// snapshots do meanwhile. A screen reader meets it named after the access; opened from the keys,
// its first entry holds the keyboard, so that the reader hears more than "menu".
Menu {
    id: menu

    required property CatalogModel catalog

    function openFor(card: Item, id: string, name: string, x: real, y: real, byKeys: bool) {
        while (count > 0)
            takeItem(0).destroy()
        const entries = catalog.cardMenu(id)
        if (!entries.present)
            return
        const acting = {catalog: catalog, accessId: id}
        // The entries belong to the menu's list, which shows them: the garbage collector takes one
        // that belongs to nothing, even while the menu is open.
        const list = menu.contentItem
        addItem(favoriteEntry.createObject(list, Object.assign({text: entries.favoriteLabel}, acting)))
        if (entries.copyLink !== "")
            addItem(copyLinkEntry.createObject(list, Object.assign({link: entries.copyLink}, acting)))
        if (entries.useOtherCredential)
            addItem(otherCredentialEntry.createObject(list, acting))
        popup(card, x, y)
        AccessibleName.give(contentItem.parent, name)
        if (byKeys)
            currentIndex = 0
    }

    // An entry acts on the access the menu opened for.
    component Entry: MenuItem {
        required property CatalogModel catalog
        required property string accessId
        Accessible.onPressAction: triggered()
    }

    Component {
        id: favoriteEntry
        Entry {
            objectName: "menuFavorite"
            onTriggered: catalog.toggleFavorite(accessId)
        }
    }
    Component {
        id: copyLinkEntry
        Entry {
            id: copyLink
            required property string link
            objectName: "menuCopyLink"
            text: catalog.tr.t("catalog.item.copyLink")
            onTriggered: {
                catalog.copyText(link)
                // Copying shows nothing: a screen reader hears that it was done.
                const main = copyLink.Window.window as Main
                main.announce(catalog.tr.t("catalog.linkCopied"))
            }
        }
    }
    Component {
        id: otherCredentialEntry
        Entry {
            objectName: "menuOtherCredential"
            text: catalog.tr.t("dialogs.credential.useOtherCredential")
            onTriggered: catalog.useOtherCredential(accessId)
        }
    }
}
