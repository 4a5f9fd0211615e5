import QtQuick
import QtTest
import OmbrivaleTest

CatalogHarness {
    name: "AccountPanel"

    ScreenReader {
        id: reader
    }

    // The panel opens telling who is signed in; its blocks are groups named after what they hold.
    function test_a_screen_reader_hears_who_is_signed_in_and_the_blocks_by_name_data() {
        return [
            {tag: "name and e-mail", user: {name: "Ana Maria", email: "ana@example.com"}, who: "Ana Maria, ana@example.com"},
            {tag: "no name", user: {name: "", email: "ana@example.com"}, who: "ana@example.com"},
        ]
    }

    function test_a_screen_reader_hears_who_is_signed_in_and_the_blocks_by_name(data) {
        show(withPanel({user: data.user}))
        tryVerify(() => find("accountPanel").opened)
        compare(reader.description(findBuilt("accountPanelContent")), data.who)
        const blocks = {brandBlock: "Ombrivale", userBlock: data.who, workspaceBlock: "Workspace Acme"}
        for (const name in blocks) {
            compare(reader.role(findBuilt(name)), "Grouping", name)
            compare(reader.name(findBuilt(name)), blocks[name], name)
        }
    }

    function withPanel(extra) {
        return Object.assign(signedIn({status: "ready", panelOpen: true}), extra ?? {})
    }

    function switcher(extra) {
        return Object.assign(withPanel({
            workspaceQuery: "",
            switchRecent: [{alias: "acme", label: "Acme"}],
            switchResults: [{alias: "acme", label: "Acme"}, {alias: "beta-labs", label: "<b>Beta</b> Labs"}],
        }), extra ?? {})
    }

    function test_the_avatar_asks_and_the_snapshot_opens() {
        show(signedIn({status: "ready"}))
        const panel = find("accountPanel")
        mouseClick(find("accountButton"))
        compare(scripted.actions, ["panelToggled"])
        verify(!panel.visible)
        show(withPanel())
        tryVerify(() => panel.opened)
        compare(scripted.actions, ["panelToggled"])
    }

    // Blue well above red where the gradient is drawn, above the letters; the bar and the panel
    // behind are grey.
    function onTheGradient(item) {
        const at = item.mapToItem(null, item.width / 2, 4)
        const pixel = grabImage(window.contentItem.parent).pixel(at.x, at.y)
        return pixel.b - pixel.r > 0.2
    }

    function test_the_avatar_and_the_users_badge_are_drawn_on_the_gradient() {
        show(withPanel({dark: false}))
        tryVerify(() => onTheGradient(find("avatarChip")), 5000, "the avatar")
        tryVerify(() => onTheGradient(findBuilt("userChip")), 5000, "the user's badge")
        show(withPanel({dark: true}))
        tryVerify(() => onTheGradient(find("avatarChip")), 5000, "the avatar on a dark bar")
    }

    // Opened again, the panel starts on its first control, not on the one pressed last: Return on
    // the avatar and Return again must not sign out.
    function test_the_panel_opens_on_its_first_control() {
        show(withPanel())
        const panel = find("accountPanel")
        tryVerify(() => panel.opened)
        tryVerify(() => findBuilt("switchButton").activeFocus, 5000, "the keyboard is on " + window.activeFocusItem)
        findBuilt("logoutButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Escape)
        show(signedIn({status: "ready"}))
        tryVerify(() => !panel.visible)
        show(withPanel())
        tryVerify(() => panel.opened)
        tryVerify(() => find("switchButton").activeFocus)
        verify(findChild(find("switchButton"), "focusRing").visible, "the keyboard is not shown to a user of the keys")
    }

    // Signing out with the keys leaves the keyboard, and its ring, on the sign-in button.
    function test_signing_out_with_the_keys_hands_the_keyboard_to_the_sign_in_button() {
        show(withPanel())
        tryVerify(() => find("accountPanel").opened)
        const logout = findBuilt("logoutButton")
        logout.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["logoutPressed"])
        show({status: "loggedOut"})
        const button = find("stateButton")
        tryVerify(() => button.activeFocus, 5000, "the keyboard is on " + window.activeFocusItem)
        verify(findChild(button, "focusRing").visible)
    }

    function test_only_the_users_dismissal_asks_to_close() {
        show(withPanel())
        const panel = find("accountPanel")
        tryVerify(() => panel.opened)
        // The engine closes it: nothing is sent.
        show(signedIn({status: "ready"}))
        tryVerify(() => !panel.visible)
        compare(scripted.actions, [])
        // The user closes it: one request.
        show(withPanel())
        tryVerify(() => panel.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !panel.visible)
        compare(scripted.actions, ["panelToggled"])
    }

    function test_signed_out_the_panel_offers_only_what_applies() {
        show({status: "loggedOut", panelOpen: true})
        tryVerify(() => find("accountPanel").opened)
        verify(find("avatarPerson").visible)
        verify(findBuilt("preferencesButton").visible)
        for (const name of ["userBlock", "workspaceBlock", "credentialsButton", "logoutButton"])
            verify(!find(name).visible, name)
        show(withPanel())
        verify(!find("avatarPerson").visible)
        for (const name of ["userBlock", "workspaceBlock", "credentialsButton", "logoutButton"])
            verify(find(name).visible, name)
    }

    function test_signing_out_is_offered_whenever_a_login_is_held_data() {
        return [
            {tag: "the context call failed", state: {status: "error", message: "HTTP 500", panelOpen: true}},
            {tag: "an account with neither name nor e-mail",
             state: withPanel({user: {name: "", email: ""}, initials: ""})},
        ]
    }

    function test_signing_out_is_offered_whenever_a_login_is_held(data) {
        show(data.state)
        tryVerify(() => find("accountPanel").opened)
        for (const name of ["userBlock", "workspaceBlock", "credentialsButton"])
            verify(find(name).visible, name)
        clickDrawn(findBuilt("logoutButton"))
        compare(scripted.actions, ["logoutPressed"])
    }

    function test_the_update_row_data() {
        return [
            {tag: "downloading", downloading: true, button: "Baixando 1.2.3…", enabled: false, hint: false},
            {tag: "on offer", downloading: false, button: "Atualizar para 1.2.3", enabled: true, hint: true},
        ]
    }

    function test_the_update_row(data) {
        show(withPanel({updateNotice: {version: "1.2.3", downloading: data.downloading}}))
        compare(find("accountButton").Accessible.name, "Conta (atualização disponível)")
        const button = findBuilt("updateButton")
        compare(button.text, data.button)
        compare(button.enabled, data.enabled)
        compare(find("updateHint").visible, data.hint)
        if (data.enabled) {
            clickDrawn(button)
            compare(scripted.actions, ["updatePressed"])
        }
    }

    function test_the_account_page_gestures() {
        show(withPanel({user: {name: "", email: "ana@example.com"}}))
        compare(findBuilt("userName").visible, false)
        const gestures = [["switchButton", "workspaceSwitchOpened"], ["preferencesButton", "panelToggled"]]
        for (const [name, action] of gestures) {
            clickDrawn(findBuilt(name))
            compare(lastAction(), action)
        }
    }

    Component {
        id: preferencesStandIn
        Window {}
    }

    function test_preferences_closes_the_panel_and_opens_the_preferences_window() {
        const preferences = createTemporaryObject(preferencesStandIn, null)
        window.preferencesWindow = preferences
        show(withPanel())
        clickDrawn(findBuilt("preferencesButton"))
        compare(scripted.actions, ["panelToggled"])
        tryVerify(() => preferences.visible, 5000, "the preferences window")
    }

    function test_the_switcher_lists_data() {
        return [
            {tag: "a blank query", state: {}, rows: ["heading", "workspace:acme", "heading", "workspace:acme", "workspace:beta-labs"],
             lines: ["Recentes", "Todos os workspaces"]},
            {tag: "a search", state: {workspaceQuery: "be", switchRecent: [], switchResults: [{alias: "beta-labs", label: "Beta"}]},
             rows: ["heading", "workspace:beta-labs"], lines: [""]},
            {tag: "nothing matches", state: {workspaceQuery: "zz", switchRecent: [], switchResults: []},
             rows: ["heading", "noResults"], lines: ["", "Nenhum workspace corresponde à busca."]},
        ]
    }

    function test_the_switcher_lists(data) {
        show(switcher(data.state))
        const list = findBuilt("workspaceList")
        tryVerify(() => list.count === data.rows.length)
        tryVerify(() => [...Array(list.count).keys()].every(i => list.itemAtIndex(i) !== null))
        const names = []
        const lines = []
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            names.push(row.objectName)
            if (!row.isWorkspace)
                lines.push(row.line)
        }
        compare(names, data.rows)
        compare(lines, data.lines)
    }

    // Its headings are headings, with nothing to press; its workspaces items of the list; the gap
    // above a search's results is nothing at all.
    function test_a_screen_reader_meets_the_switchers_rows_as_what_they_are_data() {
        const heading = name => ({role: "Heading", name: name, press: false})
        const workspace = name => ({role: "ListItem", name: name, press: true})
        return [
            {tag: "a blank query", state: {}, rows: 5,
             met: [heading("Recentes"), workspace("Acme"), heading("Todos os workspaces"), workspace("Acme"),
                   workspace("<b>Beta</b> Labs")]},
            {tag: "a search", state: {workspaceQuery: "be", switchRecent: [], switchResults: [{alias: "beta-labs", label: "Beta"}]},
             rows: 2, met: [workspace("Beta")]},
            {tag: "nothing matches", state: {workspaceQuery: "zz", switchRecent: [], switchResults: []}, rows: 2,
             met: [{role: "StaticText", name: "Nenhum workspace corresponde à busca.", press: false}]},
        ]
    }

    function test_a_screen_reader_meets_the_switchers_rows_as_what_they_are(data) {
        show(switcher(data.state))
        const list = findBuilt("workspaceList")
        tryVerify(() => list.count === data.rows)
        tryVerify(() => [...Array(list.count).keys()].every(i => list.itemAtIndex(i) !== null))
        const met = reader.met(list).filter(child => child.role !== "ScrollBar")
                                    .map(child => ({role: child.role, name: child.name, press: child.actions.includes("Press")}))
        compare(JSON.stringify(met), JSON.stringify(data.met))
    }

    function test_the_current_workspace_is_selected_and_a_click_picks_another() {
        show(switcher())
        const list = findBuilt("workspaceList")
        tryVerify(() => list.count === 5 && list.itemAtIndex(4) !== null)
        verify(list.itemAtIndex(1).selected)
        verify(!list.itemAtIndex(4).selected)
        compare(list.itemAtIndex(4).label, "<b>Beta</b> Labs")
        mouseClick(list.itemAtIndex(4))
        compare(scripted.actions, ["workspaceSelected(beta-labs)"])
        mouseClick(findBuilt("switcherBack"))
        compare(lastAction(), "workspaceSwitchClosed")
    }

    function test_the_arrow_keys_walk_the_workspaces_and_show_where_they_are() {
        scripted.event("focusWorkspaceSearch")
        show(switcher())
        const field = findBuilt("workspaceSearch")
        tryVerify(() => field.activeFocus)
        const list = findBuilt("workspaceList")
        tryVerify(() => list.count === 5 && list.itemAtIndex(4) !== null)
        // Over the "Recentes" heading to the first workspace, then over "Todos" to the next.
        keyClick(Qt.Key_Down)
        verify(list.itemAtIndex(1).keyboardCurrent)
        keyClick(Qt.Key_Down)
        verify(list.itemAtIndex(3).keyboardCurrent)
        verify(!list.itemAtIndex(1).keyboardCurrent)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        verify(list.itemAtIndex(4).keyboardCurrent)
        // Seen: the ring is drawn around that row alone.
        verify(findChild(list.itemAtIndex(4), "focusRing").visible)
        verify(!findChild(list.itemAtIndex(1), "focusRing").visible)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["workspaceSelected(beta-labs)"])
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        verify(field.activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Space)
        compare(scripted.actions, ["workspaceSelected(beta-labs)", "workspaceSelected(acme)"])
    }

    function test_the_switcher_search_takes_focus_and_keeps_what_is_typed() {
        show(withPanel())
        // Opening: the engine raises the focus event before the snapshot that shows the switcher.
        scripted.event("focusWorkspaceSearch")
        show(switcher())
        const field = findBuilt("workspaceSearch")
        tryVerify(() => field.activeFocus)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        compare(scripted.actions, ["workspaceQueryChanged(a)", "workspaceQueryChanged(ab)"])
        show(switcher({workspaceQuery: "a"}))
        compare(field.text, "ab")
        show(switcher({workspaceQuery: "ab"}))
        compare(field.text, "ab")
        // A redraw with the same counter does not take the focus back.
        find("catalogSearch").forceActiveFocus()
        show(switcher({workspaceQuery: "ab"}))
        verify(!field.activeFocus)
        // A later request does.
        scripted.event("focusWorkspaceSearch")
        tryVerify(() => field.activeFocus)
    }
}
