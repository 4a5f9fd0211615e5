import QtQuick
import QtQuick.Controls
import Ombrivale

// The context menu of an access card, one for the whole list. Its entries are worked out when it
// opens (absent ones are not there at all) and act on the access it opened for, whatever the
// snapshots do meanwhile.
Menu {
    id: menu

    required property CatalogModel catalog

    function openFor(card, id, x, y) {
        while (count > 0)
            takeItem(0).destroy()
        const entries = catalog.cardMenu(id)
        if (entries.favoriteLabel === undefined)
            return
        add("menuFavorite", entries.favoriteLabel, () => catalog.toggleFavorite(id))
        if (entries.copyLink !== "")
            add("menuCopyLink", catalog.tr.t("catalog.item.copyLink"), () => catalog.copyText(entries.copyLink))
        if (entries.useOtherCredential)
            add("menuOtherCredential", catalog.tr.t("dialogs.credential.useOtherCredential"),
                () => catalog.useOtherCredential(id))
        popup(card, x, y)
    }

    function add(name, text, run) {
        addItem(entry.createObject(null, {objectName: name, text: text, run: run}))
    }

    Component {
        id: entry
        MenuItem {
            property var run
            Accessible.onPressAction: triggered()
            onTriggered: run()
        }
    }
}
