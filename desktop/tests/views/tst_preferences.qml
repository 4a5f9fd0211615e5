import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

CatalogHarness {
    id: test
    name: "Preferences"

    property ScriptedSettings settings: null
    property PreferencesWindow preferencesWindow: null

    Component {
        id: scriptedSettings
        ScriptedSettings {}
    }
    Component {
        id: preferencesComponent
        PreferencesWindow {}
    }

    function openPreferences(agentsUrl, font) {
        settings = createTemporaryObject(scriptedSettings, test, {catalog: scripted.model, agentsUrl: agentsUrl})
        const properties = {preferences: settings.preferences, mainWindow: window}
        if (font)
            properties.font = font
        preferencesWindow = createTemporaryObject(preferencesComponent, null, properties)
        preferencesWindow.show()
        tryVerify(() => scripted.actions.includes("preferencesOpened"))
    }

    function control(name) {
        const found = findChild(preferencesWindow.contentItem, name)
        verify(found, "no item named " + name)
        tryVerify(() => found.width > 0)
        return found
    }

    function cleanup() {
        if (preferencesWindow)
            preferencesWindow.destroy()
        preferencesWindow = null
        window.destroy()
        wait(0)
    }

    function test_opening_and_closing_tell_the_engine() {
        show(signedIn({status: "ready"}))
        openPreferences("https://app.example")
        compare(scripted.actions, ["preferencesOpened"])
        preferencesWindow.close()
        tryCompare(scripted, "actions", ["preferencesOpened", "preferencesClosed"])
    }

    function test_the_choices_show_the_snapshot_and_send_the_users() {
        show(signedIn({status: "ready", theme: "dark", languageChoice: "system", language: "en", retinaDefault: true}))
        openPreferences(null)
        scripted.clearActions()
        verify(control("theme:dark").chosen)
        // The stored choice, not the resolved language; every text in English.
        compare(control("language").currentIndex, 0)
        compare(control("checkUpdate").text, "Check for updates")
        verify(control("retina").checked)
        mouseClick(control("theme:light"))
        compare(lastAction(), "themeSelected(light)")
        // Checked, as screen readers tell it, is the snapshot's choice alone.
        verify(control("theme:dark").checked)
        verify(!control("theme:light").checked)
        control("language").activated(1)
        compare(lastAction(), "languageSelected(pt)")
        mouseClick(control("retina"))
        compare(lastAction(), "retinaDefaultToggled(false)")
        mouseClick(control("checkUpdate"))
        compare(lastAction(), "checkUpdatePressed")
        // A snapshot setting the same values sends nothing.
        const sent = scripted.actions.length
        show(signedIn({status: "ready", theme: "light", languageChoice: "pt", retinaDefault: false}))
        compare(scripted.actions.slice(sent), [])
        verify(control("theme:light").checked)
        verify(!control("theme:dark").checked)
    }

    // A check the user asked for tells a screen reader how it ended: that there is no update, which
    // shows nothing, or the note shown for the one on offer.
    function test_the_answer_to_a_check_is_told_data() {
        return [
            {tag: "no update", answer: {}, told: "Nenhuma atualização disponível."},
            {tag: "an update", answer: {updateNotice: {version: "0.8.0", downloading: true}}, told: "Baixando 0.8.0…"},
        ]
    }

    function test_the_answer_to_a_check_is_told(data) {
        show(signedIn({status: "ready"}))
        openPreferences(null)
        const announcer = findChild(preferencesWindow.contentItem.parent, "announcer")
        show(signedIn({status: "ready", updateChecking: true}))
        compare(announcer.told, "")
        show(signedIn(Object.assign({status: "ready"}, data.answer)))
        compare(announcer.told, data.told)
        verify(announcer.visible)
    }

    function test_the_arrow_keys_move_between_the_appearance_options_and_choose() {
        show(signedIn({status: "ready", theme: "system"}))
        openPreferences(null)
        preferencesWindow.requestActivate()
        tryVerify(() => preferencesWindow.active)
        control("theme:system").forceActiveFocus()
        scripted.clearActions()
        const steps = [
            {key: Qt.Key_Left, focus: "theme:system", sent: []},
            {key: Qt.Key_Right, focus: "theme:light", sent: ["themeSelected(light)"]},
            {key: Qt.Key_Down, focus: "theme:dark", sent: ["themeSelected(dark)"]},
            {key: Qt.Key_Right, focus: "theme:dark", sent: []},
            {key: Qt.Key_Up, focus: "theme:light", sent: ["themeSelected(light)"]},
            {key: Qt.Key_Left, focus: "theme:system", sent: ["themeSelected(system)"]},
        ]
        for (const step of steps) {
            scripted.clearActions()
            keyClick(step.key)
            verify(control(step.focus).activeFocus, step.focus + " after " + step.key)
            compare(scripted.actions, step.sent)
        }
        // An option that cannot be chosen is passed over, both ways.
        control("theme:light").enabled = false
        scripted.clearActions()
        keyClick(Qt.Key_Right)
        verify(control("theme:dark").activeFocus)
        keyClick(Qt.Key_Left)
        verify(control("theme:system").activeFocus)
        compare(scripted.actions, ["themeSelected(dark)", "themeSelected(system)"])
    }

    // The keyboard's way through the window, from where it stands, until it comes round again.
    function tabStops() {
        const stops = []
        for (let item = preferencesWindow.activeFocusItem; item && !stops.includes(item.objectName);
             item = preferencesWindow.activeFocusItem) {
            stops.push(item.objectName)
            keyClick(Qt.Key_Tab)
        }
        return stops
    }

    // As a group of radio buttons on Linux: one Tab stop, on the chosen option, whichever it is.
    function test_the_appearance_options_are_one_tab_stop_on_the_chosen_one_data() {
        return [{tag: "system", chosen: "theme:system"}, {tag: "dark", chosen: "theme:dark"}]
    }

    function test_the_appearance_options_are_one_tab_stop_on_the_chosen_one(data) {
        show(signedIn({status: "ready", theme: data.tag}))
        openPreferences("https://app.example")
        preferencesWindow.requestActivate()
        tryVerify(() => preferencesWindow.active)
        control("language").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Backtab)
        verify(control(data.chosen).activeFocus, "Shift+Tab from the language lands on " + data.chosen)
        compare(tabStops().filter(name => name.startsWith("theme:")), [data.chosen])
    }

    function test_escape_closes_the_window_but_first_an_open_picker() {
        show(signedIn({status: "ready"}))
        openPreferences(null)
        preferencesWindow.requestActivate()
        tryVerify(() => preferencesWindow.active)
        const language = control("language")
        language.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryVerify(() => language.popup.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !language.popup.visible)
        verify(preferencesWindow.visible)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !preferencesWindow.visible)
        compare(scripted.actions, ["preferencesOpened", "preferencesClosed"])
    }

    // Whether the item lies inside the card, with the card's margin to spare.
    function insideTheCard(name) {
        const card = control("card")
        const item = control(name)
        const at = item.mapToItem(card, 0, 0)
        return at.x >= 16 && at.y >= 16 && at.x + item.width <= card.width - 16
               && at.y + item.height <= card.height - 16
    }

    function test_everything_fits_its_card_and_the_window_its_form_in_each_language() {
        const languages = ["pt", "en", "pt"]
        show(signedIn({status: "ready", language: languages[0],
                       updateNotice: {version: "0.8.0", downloading: true}}))
        openPreferences("https://app.example")
        for (const language of languages) {
            show(signedIn({status: "ready", language: language, languageChoice: language,
                           updateNotice: {version: "0.8.0", downloading: true}}))
            waitForRendering(preferencesWindow.contentItem)
            for (const name of ["appearance", "language", "retina", "checkUpdate", "updateCaption", "installCli",
                                "installHint", "agentsPage", "agentsHint"])
                tryVerify(() => insideTheCard(name), 5000, name + " sticks out in " + language)
            tryCompare(preferencesWindow, "height", preferencesWindow.fittedHeight)
        }
    }

    // Where text comes out a size larger (native Wayland figures the screen's resolution higher than
    // X11 does) the buttons still show their whole titles, there being room for them; a title too
    // long for its row is cut short within the card.
    function test_the_buttons_show_their_whole_titles_data() {
        return [
            {tag: "12 px, as X11 draws the font", pixelSize: 12},
            {tag: "13 px, as native Wayland draws it", pixelSize: 13},
        ]
    }

    function test_the_buttons_show_their_whole_titles(data) {
        show(signedIn({status: "ready"}))
        openPreferences("https://app.example", Qt.font({pixelSize: data.pixelSize}))
        waitForRendering(preferencesWindow.contentItem)
        for (const name of ["checkUpdate", "installCli", "agentsPage"])
            verify(control(name).width >= control(name).implicitWidth, name + " is cut short")
        mouseClick(control("installCli"))
        settings.finishInstall("failure")
        tryVerify(() => control("installCli").enabled)
        tryVerify(() => insideTheCard("installCli"), 5000, "the failure's title sticks out")
    }

    function test_the_update_caption_and_version() {
        show(signedIn({status: "ready", updateNotice: {version: "1.2.3", downloading: true}}))
        openPreferences(null)
        compare(control("version").text, "Versão 0.7.2")
        compare(control("updateCaption").text, "Baixando 1.2.3…")
        verify(control("checkUpdate").enabled)
    }

    function test_the_install_button_runs_one_install_at_a_time() {
        show(signedIn({status: "ready"}))
        openPreferences(null)
        const button = control("installCli")
        compare(button.text, "Instalar o comando ombrivale")
        mouseClick(button)
        mouseClick(button)
        tryVerify(() => settings.installsStarted === 1)
        verify(!button.enabled)
        compare(button.text, "Instalar o comando ombrivale")
        settings.finishInstall("failure")
        tryVerify(() => button.enabled)
        compare(button.text, "Não foi possível instalar o comando ombrivale.")
        mouseClick(button)
        tryVerify(() => settings.installsStarted === 2)
        settings.finishInstall("success")
        tryVerify(() => button.enabled)
        compare(button.text, "O comando ombrivale está instalado.")
    }

    function test_the_agents_page_data() {
        return [
            {tag: "https", workspace: true, url: "https://app.example", enabled: true,
             opened: "https://app.example/w/acme/app#agentes"},
            {tag: "no current workspace", workspace: false, url: "https://app.example", enabled: false},
            {tag: "no address", workspace: true, url: null, enabled: false},
            {tag: "an empty base", workspace: true, url: "", enabled: false},
            {tag: "another scheme", workspace: true, url: "javascript:alert(1)", enabled: false},
        ]
    }

    function test_the_agents_page(data) {
        const state = {status: "ready"}
        if (data.workspace)
            state.currentWorkspace = "acme"
        show(state)
        openPreferences(data.url)
        const button = control("agentsPage")
        compare(button.enabled, data.enabled)
        button.clicked()
        compare(settings.opened, data.enabled ? [data.opened] : [])
    }
}
