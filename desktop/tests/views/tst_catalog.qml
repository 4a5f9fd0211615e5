import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

CatalogHarness {
    name: "Catalog"

    ScreenReader {
        id: reader
    }

    function catalog(extra) {
        const state = signedIn({status: "ready", sections: [
            {key: "favorites", title: "Favoritos", items: [{id: "fav", name: "Favorito", favorite: true}]},
            {key: "category:7", title: "Servidores", items: [
                {id: "d1", name: "Servidor", icon: "png"},
                {id: "t1", name: "Jump host", kind: "terminal"},
                {id: "off", name: "Desligado", online: false, icon: "garbage"}]}]})
        return Object.assign(state, extra ?? {})
    }

    // The rows the list shows now (not the ones it keeps aside for reuse).
    function rowsOf(list) {
        const rows = []
        for (let i = 0; i < list.count; ++i)
            rows.push(list.itemAtIndex(i))
        return rows.filter(row => row !== null)
    }

    // Whether an item of this name is shown.
    function shown(item, name) {
        if (!item.visible || item.opacity === 0)
            return false
        if (item.objectName === name)
            return true
        for (let i = 0; i < item.children.length; ++i)
            if (shown(item.children[i], name))
                return true
        return false
    }

    function test_a_heading_asks_and_the_snapshot_decides() {
        show(catalog())
        const heading = findBuilt("section:category:7")
        mouseClick(heading)
        compare(scripted.actions, ["sectionToggled(category:7)"])
        // The engine leaves the section as it was (a search is under way): the cards stay.
        verify(findBuilt("card:d1").visible)
        const state = catalog()
        state.sections[1].collapsed = true
        show(state)
        tryVerify(() => !shown(find("catalogList"), "card:d1"))
        verify(shown(find("catalogList"), "section:category:7"))
    }

    function test_a_single_section_has_no_heading() {
        show(signedIn({status: "ready", sections: [{key: "others", items: [{id: "a"}]}]}))
        verify(findBuilt("card:a"))
        compare(rowsOf(find("catalogList")).map(row => row.kind), [CatalogRowsModel.Cards])
    }

    function test_a_card_connects_and_its_star_marks_a_favourite() {
        show(catalog())
        const card = findBuilt("card:d1")
        mouseClick(card, 60, card.height - 20)
        compare(scripted.actions, ["accessClicked(d1)"])
        mouseClick(findChild(card, "star"))
        compare(scripted.actions, ["accessClicked(d1)", "toggleFavorite(d1)"])
    }

    // What the window draws at a point of an item, as a user sees it.
    function drawnAt(item, x, y) {
        const at = item.mapToItem(null, x, y)
        return grabImage(window.contentItem.parent).pixel(at.x, at.y)
    }

    function near(pixel, colour) {
        return Math.abs(pixel.r - colour.r) < 0.04 && Math.abs(pixel.g - colour.g) < 0.04
            && Math.abs(pixel.b - colour.b) < 0.04
    }

    function test_a_grid_card_is_the_surface_with_an_accent_strip_and_a_ring_when_focused_data() {
        return [{tag: "light", dark: false}, {tag: "dark", dark: true}]
    }

    function test_a_grid_card_is_the_surface_with_an_accent_strip_and_a_ring_when_focused(data) {
        show(catalog({dark: data.dark}))
        const card = findBuilt("card:d1")
        tryVerify(() => Style.dark === data.dark && card.width > 0)
        tryVerify(() => near(drawnAt(card, card.width / 2, 75), Style.surface), 5000, "the card's fill")
        verify(near(drawnAt(card, card.width / 2, 1), Style.cardStrip), "the strip")
        // Just outside the card's edge: the window while a user of the pointer has the card hold the
        // keyboard, or only presses a modifier; the ring once they press a key.
        card.forceActiveFocus(Qt.TabFocusReason)
        verify(near(drawnAt(card, -2, card.height / 2), Style.window), "no ring")
        keyClick(Qt.Key_Shift)
        waitForRendering(card)
        verify(near(drawnAt(card, -2, card.height / 2), Style.window), "no ring for a modifier alone")
        keyClick(Qt.Key_A)
        tryVerify(() => near(drawnAt(card, -2, card.height / 2), Style.focusRing), 5000, "the ring")
    }

    function test_an_offline_access_is_faded_and_still_asks() {
        show(catalog())
        const card = findBuilt("card:off")
        // Its picture fades; its words keep their colours, and their contrast.
        compare(findChild(card, "accessIcon").opacity, 0.6)
        compare(findChild(card, "cardSurface").opacity, 1)
        compare(findChild(card, "availability").text, "Indisponível")
        mouseClick(card, 60, card.height - 20)
        compare(scripted.actions, ["accessClicked(off)"])
    }

    function test_the_favourite_star_names_what_a_press_does() {
        show(catalog())
        const star = findChild(findBuilt("card:fav"), "star")
        compare(star.symbol, "star.fill")
        compare(star.label, "Remover dos favoritos")
        compare(findChild(findBuilt("card:d1"), "star").label, "Adicionar aos favoritos")
    }

    function test_a_screen_reader_meets_one_button_with_the_favourite_as_a_named_action_data() {
        return [
            {tag: "a favourite", id: "fav", name: "Favorito", starred: true, label: "Remover dos favoritos",
             told: "Desktop, Disponível, Favorito", flipped: "Desktop, Disponível"},
            {tag: "not a favourite", id: "d1", name: "Servidor", starred: false, label: "Adicionar aos favoritos",
             told: "Desktop, Disponível", flipped: "Desktop, Disponível, Favorito"},
        ]
    }

    function test_a_screen_reader_meets_one_button_with_the_favourite_as_a_named_action(data) {
        show(catalog())
        const card = findBuilt("card:" + data.id)
        compare(reader.name(card), data.name)
        // Screen readers speak the description of a button, not its checked state.
        compare(reader.description(card), data.told)
        compare(reader.children(card), 0)
        compare(reader.checked(card), data.starred)
        compare(reader.actions(card).filter(action => action !== "Press" && action !== "SetFocus"), [data.label])
        reader.act(card, data.label)
        compare(scripted.actions, ["toggleFavorite(" + data.id + ")"])
        reader.act(card, "Press")
        compare(lastAction(), "accessClicked(" + data.id + ")")
        // The next snapshot flips the state and the action that undoes it.
        const flipped = catalog()
        for (const section of flipped.sections)
            for (const access of section.items)
                if (access.id === data.id)
                    access.favorite = !data.starred
        show(flipped)
        tryVerify(() => reader.checked(card) === !data.starred)
        compare(reader.description(card), data.flipped)
        verify(!reader.actions(card).includes(data.label))
    }

    function test_the_context_menu_offers_what_fits_the_access_data() {
        return [
            {tag: "a desktop in a workspace", id: "d1", workspace: "acme", link: "ombrivale://connect/acme/d1", other: true},
            {tag: "a terminal", id: "t1", workspace: "acme", link: "ombrivale://connect/acme/t1", other: false},
            {tag: "no current workspace", id: "d1", workspace: null, link: "", other: true},
        ]
    }

    function test_the_context_menu_offers_what_fits_the_access(data) {
        const state = catalog()
        if (data.workspace === null)
            delete state.currentWorkspace
        else
            state.currentWorkspace = data.workspace
        if (data.workspace === null)
            state.currentWorkspace = undefined
        show(state)
        const card = findBuilt("card:" + data.id)
        mouseClick(card, 60, card.height - 20, Qt.RightButton)
        const menu = find("cardMenu")
        tryVerify(() => menu.opened)
        compare(entryNames(menu), ["menuFavorite"].concat(data.link !== "" ? ["menuCopyLink"] : [])
                                  .concat(data.other ? ["menuOtherCredential"] : []))
        if (data.link !== "") {
            clickEntry(menu, 1)
            compare(scripted.clipboard(), data.link)
            // Copying shows nothing: a screen reader hears it was done.
            compare(find("announcer").told, "Link copiado")
        } else {
            clickEntry(menu, 0)
            compare(lastAction(), "toggleFavorite(" + data.id + ")")
        }
        tryVerify(() => !menu.visible)
    }

    // Once the menu has laid its entries out.
    // Clicks an entry once the menu has grown round it: entries added as it opens are laid out
    // after it shows, and a click where the entry will stand, outside the menu's edge, reaches nothing.
    function clickEntry(menu, index) {
        const entry = menu.itemAt(index)
        tryVerify(() => entry.width > 0 && entry.height > 0 && entry.visible && menu.height === menu.implicitHeight
                  && menu.contentItem.mapFromItem(entry, 0, entry.height).y <= menu.contentItem.height)
        waitForRendering(entry)
        mouseClick(entry)
    }

    function entryNames(menu) {
        const names = []
        for (let i = 0; i < menu.count; ++i)
            names.push(menu.itemAt(i).objectName)
        return names
    }

    // The menu acts on the access it opened for, also when a snapshot changes the card meanwhile.
    function test_an_open_menu_survives_a_snapshot() {
        show(catalog())
        const card = findBuilt("card:d1")
        mouseClick(card, 60, card.height - 20, Qt.RightButton)
        const menu = find("cardMenu")
        tryVerify(() => menu.opened)
        const changed = catalog()
        changed.sections[1].items[0].favorite = true
        show(changed)
        verify(menu.opened)
        clickEntry(menu, 2)
        compare(lastAction(), "useOtherCredentialRequested(d1)")
    }

    function test_service_names_are_plain_text() {
        show(signedIn({status: "ready", sections: [{key: "others", items: [{id: "x", name: "<img src=\"http://127.0.0.1:9/x.png\">Painel"}]}]}))
        const name = findChild(findBuilt("card:x"), "cardName")
        compare(name.textFormat, Text.PlainText)
        compare(name.text, "<img src=\"http://127.0.0.1:9/x.png\">Painel")
    }

    function test_an_icon_that_is_no_image_shows_the_kinds_symbol() {
        show(catalog())
        const broken = findBuilt("card:off")
        const good = findBuilt("card:d1")
        tryVerify(() => findChild(good, "picture") && findChild(good, "picture").status === Image.Ready)
        // Loaded as an empty picture, with nothing said: the harness fails a test on any warning.
        tryVerify(() => findChild(broken, "picture").status === Image.Ready)
        verify(!findChild(broken, "picture").visible)
        verify(findChild(broken, "kindSymbol").visible)
        verify(!findChild(good, "kindSymbol").visible)
    }

    function test_scroll_and_focus_survive_a_snapshot() {
        const many = []
        for (let i = 0; i < 200; ++i)
            many.push({id: "a" + i, name: "Acesso " + String(i).padStart(3, "0")})
        show(signedIn({status: "ready", sections: [{key: "others", items: many}]}))
        const list = find("catalogList")
        tryVerify(() => list.contentHeight > list.height * 3)
        list.contentY = list.contentHeight / 2
        const y = list.contentY
        let focused = null
        tryVerify(() => {
            for (let i = 0; i < 200; ++i) {
                const card = lookUp("card:a" + i)
                if (card && card.visible && card.mapToItem(list, 0, 0).y > 40) { focused = card; return true }
            }
            return false
        })
        focused.forceActiveFocus()
        const id = focused.accessId
        many[Number(id.substring(1))].favorite = true
        show(signedIn({status: "ready", sections: [{key: "others", items: many}]}))
        compare(list.contentY, y)
        verify(focused.activeFocus)
        compare(focused.accessId, id)
        compare(findChild(focused, "star").symbol, "star.fill")
    }
}
