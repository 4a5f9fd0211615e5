import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

// The catalog with the keyboard alone, and what a screen reader is told of it.
CatalogHarness {
    name: "CatalogKeyboard"

    ScreenReader {
        id: reader
    }

    function accesses(prefix, count, extra) {
        const out = []
        for (let i = 0; i < count; ++i)
            out.push(Object.assign({id: prefix + i, name: prefix.toUpperCase() + " " + String(i).padStart(2, "0")},
                                   extra ?? {}))
        return out
    }

    // Taller than the window in both layouts.
    function tall(view) {
        return signedIn({status: "ready", view: view, sections: [
            {key: "favorites", title: "Favoritos", items: accesses("f", 3, {favorite: true})},
            {key: "category:1", title: "Servidores", items: accesses("s", 30)},
            {key: "category:2", title: "Estações", items: accesses("e", 1)},
            {key: "others", title: "Outros acessos", items: accesses("o", 9)}]})
    }

    // What holds the keyboard: "section:KEY" for a heading, "card:ID" for a card.
    function focusedName() {
        const item = window.activeFocusItem
        return item ? item.objectName : ""
    }

    // The focus ring, which stands outside the card or heading, shows whole too.
    function wholeOnScreen(item) {
        const list = find("catalogList")
        const ring = findChild(item, "cardFocusRing") ?? findChild(item, "headingFocusRing")
        const shown = ring && ring.visible ? ring : item
        const at = shown.mapToItem(list, 0, 0)
        return item.visible && at.y >= 0 && at.y + shown.height <= list.height + 0.5
    }

    // Headings and cards in the order shown.
    function readingOrder(state) {
        const names = []
        for (const section of state.sections) {
            names.push("section:" + section.key)
            for (const access of section.items)
                names.push("card:" + access.id)
        }
        return names
    }

    function enterResults() {
        find("catalogSearch").forceActiveFocus()
        keyClick(Qt.Key_Down)
    }

    function test_the_arrows_alone_reach_every_card_each_whole_on_screen_data() {
        return [{tag: "grid", view: "grid"}, {tag: "list", view: "list"}]
    }

    // Right along a row; at its end Down, then Left back to the row's start.
    function test_the_arrows_alone_reach_every_card_each_whole_on_screen(data) {
        const state = tall(data.view)
        show(state)
        const list = find("catalogList")
        tryVerify(() => list.contentHeight > list.height * 2, 5000, "a catalog taller than the window")
        enterResults()
        compare(focusedName(), "card:f0")
        keyClick(Qt.Key_Home)
        const walked = []
        for (let step = 0; step < 200; ++step) {
            const name = focusedName()
            walked.push(name)
            verify(wholeOnScreen(window.activeFocusItem), name + " whole on screen")
            keyClick(Qt.Key_Right)
            if (focusedName() !== name)
                continue
            keyClick(Qt.Key_Down)
            if (focusedName() === name)
                break
            for (let before = ""; before !== focusedName(); ) {
                before = focusedName()
                keyClick(Qt.Key_Left)
            }
        }
        compare(walked, readingOrder(state))
        compare(scripted.actions, [])
    }

    function test_home_end_and_pages_data() {
        return [{tag: "grid", view: "grid"}, {tag: "list", view: "list"}]
    }

    function test_home_end_and_pages(data) {
        show(tall(data.view))
        enterResults()
        keyClick(Qt.Key_End)
        compare(focusedName(), "card:o8")
        verify(wholeOnScreen(window.activeFocusItem))
        keyClick(Qt.Key_Home)
        compare(focusedName(), "section:favorites")
        verify(wholeOnScreen(window.activeFocusItem))
        const list = find("catalogList")
        const top = window.activeFocusItem.mapToItem(list.contentItem, 0, 0).y
        keyClick(Qt.Key_PageDown)
        const paged = window.activeFocusItem
        verify(paged.mapToItem(list.contentItem, 0, 0).y - top > list.height / 2, "a screen further down")
        verify(wholeOnScreen(paged))
        keyClick(Qt.Key_PageUp)
        compare(focusedName(), "section:favorites")
        verify(wholeOnScreen(window.activeFocusItem))
    }

    function test_down_from_the_search_enters_the_results_and_up_from_the_top_returns() {
        show(tall("grid"))
        const search = find("catalogSearch")
        enterResults()
        compare(focusedName(), "card:f0")
        keyClick(Qt.Key_Up)
        compare(focusedName(), "section:favorites")
        keyClick(Qt.Key_Up)
        verify(search.activeFocus)
        // Without results, Down stays in the search.
        show(signedIn({status: "ready", search: "zzz", sections: []}))
        keyClick(Qt.Key_Down)
        verify(search.activeFocus)
    }

    // The catalog is one stop of the Tab key, entered where the keyboard was last, even when that
    // card has scrolled out of the list.
    function test_the_catalog_is_one_tab_stop_entered_on_the_current_card() {
        show(tall("grid"))
        const list = find("catalogList")
        const refresh = find("refresh")
        refresh.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(focusedName(), "card:f0")
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Tab)
        verify(!list.activeFocus, "Tab leaves the catalog from any card")
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(focusedName(), "card:f1")
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(refresh.activeFocus, "Shift+Tab leaves the catalog backwards")
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_End)
        list.contentY = list.originY - list.topMargin
        refresh.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(focusedName(), "card:o8")
        verify(wholeOnScreen(window.activeFocusItem))
    }

    // Where Tab, Tab, Shift+Tab and Shift+Tab take the keyboard from the search.
    function stopsAroundTheSearch() {
        find("catalogSearch").forceActiveFocus(Qt.TabFocusReason)
        const stops = []
        for (const key of [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Backtab, Qt.Key_Backtab]) {
            keyClick(key)
            stops.push(focusedName())
        }
        return stops
    }

    // The layout switch is a group of radio buttons, as on Linux: Tab stops once in it, on the
    // chosen layout, both ways; the arrows move to the other layout and choose it (past the ends
    // nothing moves), and the next snapshot shows it chosen. Return and Space still choose the
    // focused one.
    function test_the_view_switch_is_one_tab_stop_and_the_arrows_choose() {
        const option = {grid: "viewGrid", list: "viewList"}
        const steps = [
            {key: Qt.Key_Left, focus: "viewGrid", sent: []},
            {key: Qt.Key_Up, focus: "viewGrid", sent: []},
            {key: Qt.Key_Right, focus: "viewList", sent: ["viewChanged(list)"], shown: "list"},
            {key: Qt.Key_Right, focus: "viewList", sent: []},
            {key: Qt.Key_Down, focus: "viewList", sent: []},
            {key: Qt.Key_Up, focus: "viewGrid", sent: ["viewChanged(grid)"], shown: "grid"},
            {key: Qt.Key_Down, focus: "viewList", sent: ["viewChanged(list)"], shown: "list"},
            {key: Qt.Key_Left, focus: "viewGrid", sent: ["viewChanged(grid)"]},
            {key: Qt.Key_Return, focus: "viewGrid", sent: ["viewChanged(grid)"]},
            {key: Qt.Key_Space, focus: "viewGrid", sent: ["viewChanged(grid)"]},
        ]
        show(catalog({view: "grid"}))
        compare(stopsAroundTheSearch(), ["viewGrid", "refresh", "viewGrid", "catalogSearch"])
        keyClick(Qt.Key_Tab)
        for (const step of steps) {
            scripted.clearActions()
            keyClick(step.key)
            const focused = find(step.focus)
            verify(focused.activeFocus, step.focus + " after " + step.key)
            verify(findChild(focused, "focusRing").visible, "the ring on " + step.focus)
            compare(scripted.actions, step.sent)
            if (!step.shown)
                continue
            const chosen = find(option[step.shown])
            show(catalog({view: step.shown}))
            verify(chosen.chosen && reader.checked(chosen))
            compare(reader.role(chosen), "RadioButton")
            compare(stopsAroundTheSearch(), [chosen.objectName, "refresh", chosen.objectName, "catalogSearch"])
            keyClick(Qt.Key_Tab)
        }
    }

    // Scrolled away with the wheel, the card that held the keyboard is built for other rows; the
    // keyboard stays with the list and no key reaches another access.
    function test_a_card_scrolled_away_keeps_the_keyboard_for_its_access() {
        show(tall("list"))
        const list = find("catalogList")
        enterResults()
        list.contentY = list.contentHeight - list.height
        tryVerify(() => !lookUp("card:f0") || !lookUp("card:f0").visible)
        verify(list.activeFocus)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, [])
        keyClick(Qt.Key_Right)
        compare(focusedName(), "card:f0")
        verify(wholeOnScreen(window.activeFocusItem))
    }

    function catalog(extra) {
        return Object.assign(signedIn({status: "ready", sections: [
            {key: "favorites", title: "Favoritos", items: [{id: "fav", name: "Favorito", favorite: true},
                                                           {id: "x", name: "Xis", favorite: true}]},
            {key: "category:7", title: "Servidores", items: [{id: "d1", name: "Servidor"},
                                                             {id: "fav", name: "Favorito", favorite: true},
                                                             {id: "x", name: "Xis", favorite: true}]}]}), extra ?? {})
    }

    // The focused card's section: the heading it follows.
    function focusedSection() {
        const list = find("catalogList")
        const y = window.activeFocusItem.mapToItem(list.contentItem, 0, 0).y
        let found = ""
        for (const key of ["favorites", "category:7"]) {
            const heading = lookUp("section:" + key)
            if (heading && heading.visible && heading.mapToItem(list.contentItem, 0, 0).y < y)
                found = key
        }
        return found
    }

    function test_the_keyboard_stays_with_the_access_data() {
        const unfavorited = catalog()
        unfavorited.sections[0].items.shift()
        unfavorited.sections[1].items[1].favorite = false
        const inserted = catalog()
        inserted.sections[1].items.unshift({id: "new", name: "Novo"})
        const listed = catalog({view: "list"})
        const unfavoritedListed = Object.assign({}, unfavorited, {view: "list"})
        return [
            {tag: "taken out of the favourites, found in its category", keys: [],
             snapshots: [unfavorited], card: "card:fav", section: "category:7"},
            {tag: "taken out of the favourites, in the list", keys: [], start: listed,
             snapshots: [unfavoritedListed], card: "card:fav", section: "category:7"},
            {tag: "a favourite save refused and put back", keys: [],
             snapshots: [unfavorited, catalog()], card: "card:fav", section: "category:7"},
            {tag: "an access inserted above", keys: [Qt.Key_Down, Qt.Key_Down], snapshots: [inserted],
             card: "card:d1", section: "category:7"},
        ]
    }

    function test_the_keyboard_stays_with_the_access(data) {
        show(data.start ?? catalog())
        enterResults()
        for (const key of data.keys)
            keyClick(key)
        for (const snapshot of data.snapshots)
            show(snapshot)
        compare(focusedName(), data.card)
        compare(focusedSection(), data.section)
        verify(wholeOnScreen(window.activeFocusItem))
    }

    function test_switching_the_layout_keeps_the_keyboard_on_the_access() {
        show(tall("grid"))
        enterResults()
        keyClick(Qt.Key_End)
        show(tall("list"))
        compare(focusedName(), "card:o8")
        verify(wholeOnScreen(window.activeFocusItem))
        keyClick(Qt.Key_Up)
        compare(focusedName(), "card:o7")
    }

    // The last card of a row gone from the catalog: its neighbour, never the empty place.
    function test_an_access_gone_leaves_the_keyboard_on_its_neighbour() {
        const five = signedIn({status: "ready", sections: [{key: "others", items: accesses("a", 5)}]})
        show(five)
        enterResults()
        keyClick(Qt.Key_End)
        compare(focusedName(), "card:a4")
        five.sections[0].items.pop()
        show(five)
        compare(focusedName(), "card:a3")
        verify(window.activeFocusItem.visible)
        compare(reader.name(window.activeFocusItem), "A 03")
    }

    function test_return_and_space_fold_a_heading_but_not_during_a_search() {
        show(catalog())
        enterResults()
        keyClick(Qt.Key_Up)
        const heading = window.activeFocusItem
        compare(heading.objectName, "section:favorites")
        compare(reader.role(heading), "Button")
        verify(reader.expandable(heading))
        verify(reader.expanded(heading))
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(scripted.actions, ["sectionToggled(favorites)", "sectionToggled(favorites)"])
        const folded = catalog()
        folded.sections[0].collapsed = true
        show(folded)
        verify(heading.activeFocus)
        verify(!reader.expanded(heading))
        verify(reader.expandable(heading))
        // A search keeps every section open: the headings neither look nor act foldable. A new
        // search starts at its first result, whose heading is above it.
        scripted.clearActions()
        show(catalog({search: "x"}))
        compare(focusedName(), "card:fav")
        keyClick(Qt.Key_Up)
        verify(heading.activeFocus)
        compare(reader.role(heading), "Heading")
        verify(!reader.expandable(heading))
        compare(reader.actions(heading).filter(action => action !== "SetFocus"), [])
        verify(!findChild(heading, "chevron").visible)
        keyClick(Qt.Key_Return)
        mouseClick(heading)
        compare(scripted.actions, [])
    }

    function test_shift_f10_opens_the_cards_menu() {
        show(catalog())
        const menu = find("cardMenu")
        enterResults()
        keyClick(Qt.Key_F10, Qt.ShiftModifier)
        tryVerify(() => menu.opened)
        // Its first entry holds the keyboard, and the arrows walk the entries.
        tryVerify(() => menu.itemAt(0).activeFocus)
        keyClick(Qt.Key_Down)
        verify(menu.itemAt(1).activeFocus)
        keyClick(Qt.Key_Up)
        // What the menu holds stays while it is open, whenever the collector runs.
        for (let collection = 0; collection < 2; ++collection) {
            gc()
            wait(0)
        }
        compare(menu.itemAt(0).text, "Remover dos favoritos")
    }

    function test_escape_clears_a_search_typed() {
        show(catalog())
        const search = find("catalogSearch")
        search.forceActiveFocus()
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Escape)
        compare(scripted.actions, ["searchChanged(x)", "searchChanged()"])
        compare(search.text, "")
        keyClick(Qt.Key_Escape)
        compare(scripted.actions.length, 2)
    }

    function test_a_name_cut_short_shows_whole_in_a_tooltip_data() {
        return [{tag: "grid", view: "grid"}, {tag: "list", view: "list"}]
    }

    function test_a_name_cut_short_shows_whole_in_a_tooltip(data) {
        const longName = "Filial Fortaleza — Gerência Regional de Operações e Atendimento ao Cliente Nordeste " +
                     "e Norte do Brasil, sala de reuniões do terceiro andar"
        show(signedIn({status: "ready", view: data.view, sections: [{key: "others", items: [
            {id: "long", name: longName}, {id: "short", name: "Curto"}]}]}))
        const cut = findBuilt("card:long")
        const whole = findBuilt("card:short")
        tryVerify(() => findChild(cut, "cardName").truncated)
        // A screen reader hears the name whole.
        compare(reader.name(cut), longName)
        const tip = find("nameTip")
        const shows = (card, text) => tip.visible && tip.card === card && tip.text === text
        verify(!tip.visible)
        mouseMove(cut, cut.width / 2, cut.height - 10)
        tryVerify(() => shows(cut, longName), 5000, "on hover")
        mouseMove(whole, whole.width / 2, whole.height - 10)
        tryVerify(() => !tip.visible, 5000, "not for a name shown whole")
        enterResults()
        compare(focusedName(), "card:long")
        tryVerify(() => shows(cut, longName), 5000, "on keyboard focus")
        keyClick(Qt.Key_End)
        tryVerify(() => !tip.visible)
    }

    function test_section_titles_are_cleaned_cut_short_and_keep_their_count() {
        const longName = "Servidores de aplicação da matriz e das filiais ".repeat(6)
        show(signedIn({status: "ready", sections: [
            {key: "category:1", title: "Servi\u202Edores\nnovos", items: accesses("a", 3)},
            {key: "category:2", title: longName, items: accesses("b", 2)}]}))
        const clean = findBuilt("section:category:1")
        compare(findChild(clean, "headingTitle").text, "Servidores novos")
        compare(reader.name(clean), "\u2068Servidores novos\u2069 (3)")
        const cut = findBuilt("section:category:2")
        const title = findChild(cut, "headingTitle")
        const count = findChild(cut, "headingCount")
        tryVerify(() => title.truncated)
        verify(count.visible)
        verify(count.x + count.width <= cut.width, "the count stays inside the heading")
    }

    function test_the_list_is_named_after_what_it_holds() {
        show(catalog())
        compare(reader.name(find("catalogList")), "Acessos")
    }

    // Told once typing settles, whatever the keystrokes before, by a notification that shows named
    // by what the search found; spaces are a search too; nothing shows while no search is typed.
    function test_what_a_search_found_is_told_once_typing_settles() {
        show(catalog())
        const announcer = find("searchAnnouncer")
        const told = createTemporaryObject(signalSpy, this, {target: announcer, signalName: "toldChanged"})
        verify(!announcer.visible)
        find("catalogSearch").forceActiveFocus()
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_I)
        keyClick(Qt.Key_S)
        show(catalog({search: "xis", sections: [
            {key: "favorites", title: "Favoritos", items: [{id: "x", name: "Xis", favorite: true}]},
            {key: "category:7", title: "Servidores", items: [{id: "x", name: "Xis", favorite: true}]}]}))
        tryVerify(() => reader.name(announcer) === "1 acesso")
        compare(told.count, 1)
        compare(reader.role(announcer), "Notification")
        verify(announcer.visible)
        keyClick(Qt.Key_Space)
        show(signedIn({status: "ready", search: "xis ", sections: []}))
        tryVerify(() => reader.name(announcer) === "Nenhum acesso encontrado")
        compare(told.count, 2)
        show(catalog({search: "i"}))
        tryVerify(() => reader.name(announcer) === "3 acessos")
        show(catalog())
        tryVerify(() => !announcer.visible)
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
