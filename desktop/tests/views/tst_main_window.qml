import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

CatalogHarness {
    name: "MainWindow"

    ScreenReader {
        id: reader
    }

    function test_each_state_has_its_screen_data() {
        return [
            {tag: "no snapshot yet", state: null, screen: MainScreen.Skeleton},
            {tag: "loading", state: {status: "loading"}, screen: MainScreen.Skeleton},
            {tag: "signed out", state: {status: "loggedOut", notice: "Entre para abrir o link."}, screen: MainScreen.Message,
             title: "Entre no Ombrivale", notice: "Entre para abrir o link.", button: "Entrar", sends: "loginPressed"},
            {tag: "signing in, no address yet", state: {status: "loggingIn"}, screen: MainScreen.Message,
             title: "Continue no navegador", description: "", progress: true, button: "Cancelar", sends: "cancelLogin"},
            {tag: "signing in", state: {status: "loggingIn", url: "https://idp/auth?x=1"}, screen: MainScreen.Message,
             descriptionHas: "https://idp/auth?x=1", progress: true, sends: "cancelLogin"},
            {tag: "failed, without its message", state: {status: "error", message: "HTTP 500 interno"}, screen: MainScreen.Message,
             title: "Não foi possível carregar o catálogo", notShown: "HTTP 500", sends: "retryPressed"},
            {tag: "empty even with sections", state: {status: "ready", empty: true,
             sections: [{key: "others", items: [{id: "a"}]}]}, screen: MainScreen.Message, button: "", notice: ""},
            {tag: "the catalog", state: {status: "ready", sections: [{key: "others", items: [{id: "a"}]}]},
             screen: MainScreen.Sections},
        ]
    }

    function test_each_state_has_its_screen(data) {
        if (data.state)
            show(signedIn(data.state))
        compare(scripted.model.screen.kind, data.screen)
        compare(find("skeleton").visible, data.screen === MainScreen.Skeleton)
        compare(find("stateScreen").visible, data.screen === MainScreen.Message)
        compare(find("catalogList").visible, data.screen === MainScreen.Sections)
        if (data.screen === MainScreen.Skeleton) {
            const placeholder = find("placeholderCard")
            tryVerify(() => placeholder.width > 0)
            compare(placeholder.height, CatalogLayout.gridCardHeight)
        }
        if (data.screen !== MainScreen.Message)
            return
        if (data.title !== undefined)
            compare(find("stateTitle").text, data.title)
        if (data.notice !== undefined)
            compare(find("stateNotice").visible, data.notice !== "")
        if (data.notice)
            compare(find("stateNotice").text, data.notice)
        if (data.description !== undefined)
            compare(find("stateDescription").visible, data.description !== "")
        if (data.descriptionHas)
            verify(find("stateDescription").text.indexOf(data.descriptionHas) >= 0)
        compare(find("stateProgress").visible, data.progress === true)
        if (data.notShown)
            verify(find("stateDescription").text.indexOf(data.notShown) < 0 && find("stateTitle").text.indexOf(data.notShown) < 0)
        const button = find("stateButton")
        if (data.button !== undefined)
            compare(button.visible, data.button !== "")
        if (data.button)
            compare(button.text, data.button)
        // Told with the screen's heading, which a screen reader would not otherwise hear.
        if (button.visible)
            compare(reader.description(button), find("stateTitle").text)
        if (data.sends) {
            mouseClick(button)
            compare(scripted.actions, [data.sends])
        }
    }

    // When the browser does not open, the sign-in page's address is a stop of the Tab key whose
    // text the keys select and copy; the button beside it copies the address alone, and a screen
    // reader hears that it did.
    function test_the_sign_in_address_is_reached_and_copied_with_the_keys() {
        const address = "https://idp/auth?x=1&state=abc"
        show({status: "loggingIn", url: address})
        const description = find("stateDescription")
        find("stateButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(find("copyAddress").activeFocus)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(description.activeFocus)
        verify(findChild(description, "focusRing").visible)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        compare(scripted.clipboard(), description.text)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Space)
        compare(scripted.clipboard(), address)
        compare(find("announcer").told, "Link copiado")
        keyClick(Qt.Key_Tab)
        verify(find("stateButton").activeFocus)
        // Without an address there is nothing to copy, and the description is no stop of the Tab key.
        show({status: "loggedOut"})
        verify(!find("copyAddress").visible)
        verify(!description.activeFocusOnTab)
    }

    function test_return_presses_the_prominent_button_unless_a_button_has_the_focus() {
        show({status: "loggedOut"})
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["loginPressed"])
        find("refresh").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["loginPressed", "refreshPressed"])
    }

    function test_the_warning_strip_sits_above_any_screen() {
        show({status: "loggedOut", warning: "O link não corresponde a um acesso."})
        const banner = find("banner")
        verify(banner.visible)
        verify(find("stateScreen").visible)
        tryVerify(() => banner.mapToItem(null, 0, banner.height).y <= find("stateScreen").mapToItem(null, 0, 0).y)
        mouseClick(find("bannerButton"))
        compare(scripted.actions, ["warningDismissed"])
        // Shown until the engine drops it.
        verify(banner.visible)
        show({status: "loggedOut"})
        verify(!banner.visible)
    }

    // Where the keyboard is: "catalog" for a card or heading of the catalog list, else the name of
    // the item that holds it.
    function keyboardOn(place) {
        const holder = window.activeFocusItem
        if (!holder || !holder.visible)
            return false
        if (place !== "catalog")
            return holder === find(place)
        for (let above = holder.parent; above; above = above.parent) {
            if (above === find("catalogList"))
                return true
        }
        return false
    }

    function test_the_keyboard_goes_where_the_user_works_when_what_held_it_goes_data() {
        const catalog = () => signedIn({status: "ready", sections: [{key: "others", items: [{id: "a"}, {id: "b"}]}]})
        const warned = state => Object.assign(state, {warning: "A sessão terminou sem conectar."})
        return [
            {tag: "the warning strip's button, over the catalog", before: warned(catalog()), holder: "bannerButton",
             keys: [Qt.Key_Return], sends: "warningDismissed", after: [catalog()], lands: "catalog"},
            {tag: "the warning strip's button, signed out", before: warned({status: "loggedOut"}), holder: "bannerButton",
             keys: [Qt.Key_Space], sends: "warningDismissed", after: [{status: "loggedOut"}], lands: "stateButton"},
            {tag: "the warning strip's button, over an empty catalog", before: warned(signedIn({status: "ready", empty: true})),
             holder: "bannerButton", keys: [Qt.Key_Return], sends: "warningDismissed",
             after: [signedIn({status: "ready", empty: true})], lands: "catalogSearch"},
            // The button stays while the browser signs in, and goes as the catalog loads.
            {tag: "the sign-in button", before: {status: "loggedOut"}, holder: "stateButton", keys: [Qt.Key_Return],
             sends: "loginPressed", after: [{status: "loggingIn"}, signedIn({status: "loading"}), catalog()],
             lands: "catalog"},
            {tag: "a workspace of the switcher",
             before: Object.assign(catalog(), {panelOpen: true, workspaceQuery: "",
                                               switchResults: [{alias: "beta", label: "Beta"}]}),
             holder: "workspaceSearch", keys: [Qt.Key_Down, Qt.Key_Return], sends: "workspaceSelected(beta)",
             after: [signedIn({status: "loading"}), catalog()], lands: "catalogSearch"},
        ]
    }

    function test_the_keyboard_goes_where_the_user_works_when_what_held_it_goes(data) {
        show(data.before)
        const holder = findBuilt(data.holder)
        tryVerify(() => holder.visible)
        holder.forceActiveFocus(Qt.TabFocusReason)
        for (const key of data.keys)
            keyClick(key)
        compare(scripted.actions, [data.sends])
        for (const state of data.after)
            show(state)
        tryVerify(() => keyboardOn(data.lands), 5000, "the keyboard is on " + window.activeFocusItem)
    }

    // The window opens with the keyboard on the first screen's first control, once the loading
    // screen has given way, and shows it there to a user of the keys.
    function test_the_keyboard_starts_on_the_first_screens_first_control_data() {
        return [
            {tag: "signed out", after: [{status: "loggedOut"}], lands: "stateButton"},
            {tag: "the catalog, once loaded", after: [signedIn({status: "loading"}),
             signedIn({status: "ready", sections: [{key: "others", items: [{id: "a"}]}]})], lands: "catalog"},
            {tag: "an empty catalog, which has no control", after: [signedIn({status: "ready", empty: true})],
             lands: "catalogSearch"},
        ]
    }

    function test_the_keyboard_starts_on_the_first_screens_first_control(data) {
        for (const state of data.after)
            show(state)
        tryVerify(() => keyboardOn(data.lands), 5000, "the keyboard is on " + window.activeFocusItem)
        if (data.lands !== "stateButton")
            return
        const ring = findChild(find("stateButton"), "focusRing")
        verify(!ring.visible, "a ring for a user of the pointer")
        keyClick(Qt.Key_Shift)
        verify(!ring.visible, "a ring for a modifier alone")
        keyClick(Qt.Key_A)
        verify(find("stateButton").activeFocus)
        verify(ring.visible, "no ring once a key is pressed")
    }

    // A pointer user never sees the keyboard brought back: when a button clicked goes away, the
    // window leaves it be.
    function test_the_keyboard_stays_put_when_the_pointer_is_used() {
        const catalog = () => signedIn({status: "ready", sections: [{key: "others", items: [{id: "a"}]}]})
        show(Object.assign(catalog(), {warning: "A sessão terminou sem conectar."}))
        findBuilt("card:a")
        clickDrawn(find("bannerButton"))
        compare(scripted.actions, ["warningDismissed"])
        show(catalog())
        verify(!find("banner").visible)
        wait(0)
        verify(!keyboardOn("catalog"))
        verify(!find("catalogSearch").activeFocus)
    }

    function test_the_search_field_sends_every_edit() {
        show(signedIn({status: "ready"}))
        const field = find("catalogSearch")
        field.forceActiveFocus()
        keyClick(Qt.Key_V)
        keyClick(Qt.Key_P)
        keyClick(Qt.Key_N)
        compare(scripted.actions, ["searchChanged(v)", "searchChanged(vp)", "searchChanged(vpn)"])
        // An echo of an edit already passed leaves the field alone; the engine's own value is taken.
        show(signedIn({status: "ready", search: "v"}))
        compare(field.text, "vpn")
        show(signedIn({status: "ready", search: "vpn"}))
        show({status: "loggedOut", search: ""})
        compare(field.text, "")
        compare(scripted.actions.length, 3)
    }

    function test_the_view_switch_asks_and_the_snapshot_decides() {
        show(signedIn({status: "ready", view: "grid", sections: [{key: "others", items: [{id: "a"}]}]}))
        mouseClick(find("viewList"))
        compare(scripted.actions, ["viewChanged(list)"])
        verify(find("viewGrid").chosen)
        verify(find("viewGrid").checked && !find("viewList").checked, "checked as the snapshot says")
        compare(findBuilt("card:a").height, 150)
        show(signedIn({status: "ready", view: "list", sections: [{key: "others", items: [{id: "a"}]}]}))
        verify(find("viewList").chosen)
        verify(find("viewList").checked && !find("viewGrid").checked)
        tryVerify(() => lookUp("card:a") && lookUp("card:a").visible && lookUp("card:a").height === 56)
        mouseClick(find("refresh"))
        compare(lastAction(), "refreshPressed")
    }

    function test_the_theme_follows_the_snapshot() {
        show({status: "loggedOut", dark: false})
        const light = String(window.color)
        show({status: "loggedOut", dark: true})
        verify(String(window.color) !== light)
    }

    function test_the_keyboard_shortcuts() {
        show(signedIn({status: "ready"}))
        keyClick(Qt.Key_F, Qt.ControlModifier)
        verify(find("catalogSearch").activeFocus)
        keyClick(Qt.Key_F5)
        keyClick(Qt.Key_R, Qt.ControlModifier)
        compare(scripted.actions, ["refreshPressed", "refreshPressed"])
        const preferences = createTemporaryObject(otherWindow, null)
        window.preferencesWindow = preferences
        keyClick(Qt.Key_Comma, Qt.ControlModifier)
        verify(preferences.visible)
        // A sheet open over the window keeps the window's shortcuts to itself.
        show(signedIn({status: "ready", credentialDialog: {stored: []}}))
        tryVerify(() => find("credentialPrompt").opened)
        keyClick(Qt.Key_F5)
        compare(scripted.actions, ["refreshPressed", "refreshPressed"])
    }

    function test_ctrl_q_and_ctrl_w_end_the_application_data() {
        return [{tag: "Ctrl+Q", key: Qt.Key_Q}, {tag: "Ctrl+W", key: Qt.Key_W}]
    }

    function test_ctrl_q_and_ctrl_w_end_the_application(data) {
        const spy = createTemporaryObject(signalSpy, this, {target: scripted.model, signalName: "quitRequested"})
        show(signedIn({status: "ready"}))
        keyClick(data.key, Qt.ControlModifier)
        compare(spy.count, 1)
    }

    function test_closing_the_window_ends_the_application() {
        const spy = createTemporaryObject(signalSpy, this, {target: scripted.model, signalName: "quitRequested"})
        const other = createTemporaryObject(otherWindow, null)
        other.show()
        window.close()
        compare(spy.count, 1)
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
    Component {
        id: otherWindow
        Window { width: 100; height: 100 }
    }
}
