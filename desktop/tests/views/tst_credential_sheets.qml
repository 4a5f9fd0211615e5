import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

CatalogHarness {
    name: "CredentialSheets"

    ScreenReader {
        id: reader
    }

    readonly property var ana: ({id: "c1", username: "ana", domain: "CORP", kind: "password"})
    readonly property var bob: ({id: "c2", username: "bob", kind: "password"})

    function withPrompt(prompt) {
        return signedIn({status: "ready", credentialDialog: prompt})
    }

    function manager(extra) {
        return Object.assign(signedIn({status: "ready", credentialsOpen: true, credentials: [ana]}), extra ?? {})
    }

    function typeInto(name, text) {
        const field = findBuilt(name)
        tryVerify(() => field.visible && field.width > 0)
        field.forceActiveFocus()
        for (const c of text)
            keyClick(c)
    }

    function test_the_prompt_shows_loading_picker_or_fields_data() {
        return [
            {tag: "loading", prompt: {stored: null}, loading: true, picker: false, fields: true, store: true},
            {tag: "nothing stored", prompt: {stored: []}, loading: false, picker: false, fields: true, store: true},
            {tag: "a credential chosen", prompt: {stored: [ana, bob], selectedId: "c1"}, loading: false, picker: true,
             fields: false, store: false},
            {tag: "typing, storing unavailable", prompt: {stored: [], storeAvailable: false}, loading: false,
             picker: false, fields: true, store: false},
        ]
    }

    function test_the_prompt_shows_loading_picker_or_fields(data) {
        show(withPrompt(data.prompt))
        const prompt = find("credentialPrompt")
        tryVerify(() => prompt.opened)
        compare(find("promptLoading").visible, data.loading)
        compare(find("storedPicker").parent.visible, data.picker)
        compare(find("typedFields").visible, data.fields)
        compare(find("promptStore").visible, data.store)
        if (data.picker) {
            compare(find("storedPicker").displayText, "CORP\\ana")
            compare(find("storedPicker").count, 3)
        }
    }

    function test_typing_sends_the_whole_text_and_an_echo_does_not_jump_back() {
        show(withPrompt({stored: []}))
        typeInto("promptUsername", "an")
        compare(scripted.actions, ["credentialUsernameChanged(a)", "credentialUsernameChanged(an)"])
        // The engine echoes the first edit only: the field keeps what was typed.
        show(withPrompt({stored: [], username: "a"}))
        compare(find("promptUsername").text, "an")
        // A value the engine sets on its own is taken.
        show(withPrompt({stored: [], username: "carla"}))
        compare(find("promptUsername").text, "carla")
        typeInto("promptPassword", "pw")
        compare(lastAction(), "credentialPasswordChanged(pw)")
        compare(find("promptPassword").typed(), "pw")
    }

    function test_the_picker_and_the_toggle_send_only_the_users_choice() {
        show(withPrompt({stored: [ana, bob], selectedId: "c1"}))
        const picker = findBuilt("storedPicker")
        tryVerify(() => picker.width > 0)
        // A snapshot that moves the selection sends nothing.
        show(withPrompt({stored: [ana, bob], selectedId: "c2"}))
        compare(picker.currentIndex, 1)
        show(withPrompt({stored: [ana, bob]}))
        compare(picker.currentIndex, 2)
        compare(scripted.actions, [])
        picker.activated(0)
        compare(lastAction(), "credentialSelected(c1)")
        picker.activated(2)
        compare(lastAction(), "credentialSelected(none)")
        const store = find("promptStore")
        waitForItemPolished(find("typedFields"))
        waitForItemPolished(store.parent.parent)
        mouseClick(store)
        compare(lastAction(), "credentialStoreToggled(false)")
        show(withPrompt({stored: [ana, bob], store: false}))
        compare(store.checked, false)
        compare(scripted.actions.length, 3)
    }

    // Tabs from where the sheet put the keyboard until the named item has it.
    function tabTo(name) {
        const target = findBuilt(name)
        for (let tabs = 0; tabs < 12 && !target.activeFocus; ++tabs)
            keyClick(Qt.Key_Tab)
        verify(target.activeFocus, "Tab never reached " + name)
        return target
    }

    function test_keys_press_the_focused_button_not_the_default_data() {
        const filled = {stored: [], username: "ana", password: "pw", canSubmit: true}
        const confirming = manager({removeCredentialConfirm: ana})
        return [
            {tag: "Return on the prompt's cancel", state: withPrompt(filled), sheet: "credentialPrompt",
             focus: "promptCancel", key: Qt.Key_Return, sent: ["credentialCancelled"]},
            {tag: "Enter on the prompt's cancel", state: withPrompt(filled), sheet: "credentialPrompt",
             focus: "promptCancel", key: Qt.Key_Enter, sent: ["credentialCancelled"]},
            {tag: "Space on the prompt's cancel", state: withPrompt(filled), sheet: "credentialPrompt",
             focus: "promptCancel", key: Qt.Key_Space, sent: ["credentialCancelled"]},
            {tag: "Return on the manage link", state: withPrompt(filled), sheet: "credentialPrompt",
             focus: "manageCredentials", key: Qt.Key_Return, sent: ["credentialCancelled", "credentialsOpened"]},
            {tag: "Return on the new password's cancel",
             state: manager({changePasswordDialog: {username: "ana", password: "x", confirm: "x"}}),
             sheet: "changePasswordSheet", focus: "changePasswordCancel", key: Qt.Key_Return,
             sent: ["changePasswordClosed"]},
            {tag: "Return on the key sheet's cancel", state: manager({newKeyDialog: {mode: "generate", username: "d"}}),
             sheet: "newKeySheet", focus: "newKeyCancel", key: Qt.Key_Return, sent: ["newKeyClosed"]},
            {tag: "Return where the confirmation starts", state: confirming, sheet: "removeConfirm",
             focus: "removeCancel", key: Qt.Key_Return, sent: ["removeCredentialCancelled"]},
            {tag: "Return on the removal", state: confirming, sheet: "removeConfirm",
             focus: "removeConfirmButton", key: Qt.Key_Return, sent: ["removeCredentialConfirmed"]},
            {tag: "Return where the manager starts", state: manager(), sheet: "credentialsManager",
             focus: "credentialsDone", key: Qt.Key_Return, sent: ["credentialsClosed"]},
        ]
    }

    function test_keys_press_the_focused_button_not_the_default(data) {
        show(data.state)
        tryVerify(() => find(data.sheet).opened)
        tabTo(data.focus)
        keyClick(data.key)
        compare(scripted.actions, data.sent)
    }

    // A closed picker and a check box take no Return on Linux: it goes to the sheet's default button.
    function test_return_that_no_control_takes_presses_the_default_data() {
        const chosen = {stored: [ana, bob], selectedId: "c1", canSubmit: true}
        const filled = {stored: [], username: "ana", password: "pw", canSubmit: true}
        return [
            {tag: "Return on the closed picker", state: withPrompt(chosen), sheet: "credentialPrompt",
             focus: "storedPicker", key: Qt.Key_Return, sent: ["credentialSubmitted"]},
            {tag: "Enter on the closed picker", state: withPrompt(chosen), sheet: "credentialPrompt",
             focus: "storedPicker", key: Qt.Key_Enter, sent: ["credentialSubmitted"]},
            {tag: "Return on the picker of a prompt that cannot be submitted",
             state: withPrompt(Object.assign({}, chosen, {canSubmit: false})), sheet: "credentialPrompt",
             focus: "storedPicker", key: Qt.Key_Return, sent: []},
            {tag: "Return on the store toggle", state: withPrompt(filled), sheet: "credentialPrompt",
             focus: "promptStore", key: Qt.Key_Return, sent: ["credentialSubmitted"]},
            {tag: "Return on the manager itself", state: manager(), sheet: "credentialsManager", focus: "",
             key: Qt.Key_Return, sent: ["credentialsClosed"]},
        ]
    }

    function test_return_that_no_control_takes_presses_the_default(data) {
        show(data.state)
        const sheet = find(data.sheet)
        tryVerify(() => sheet.opened)
        if (data.focus === "")
            sheet.contentItem.forceActiveFocus()
        else
            tabTo(data.focus)
        keyClick(data.key)
        compare(scripted.actions, data.sent)
    }

    // The pointer is moved off where the list opens: a row under it takes the highlight, as it
    // would for a user, and the keys then start from that row instead of the chosen one.
    function test_return_in_the_open_picker_chooses_its_row() {
        show(withPrompt({stored: [ana, bob], selectedId: "c1", canSubmit: true}))
        const picker = findBuilt("storedPicker")
        tryVerify(() => picker.activeFocus)
        mouseMove(picker.Window.contentItem, 1, 1)
        keyClick(Qt.Key_Space)
        tryVerify(() => picker.popup.opened)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["credentialSelected(c2)"])
    }

    // The retry button goes once the list loads again: the keyboard goes back to Done, not on into
    // a button no longer shown.
    function test_a_control_that_goes_hands_the_keyboard_back() {
        show(manager({credentialsStatus: "error", credentialsError: "a api recusou (500)"}))
        tryVerify(() => find("credentialsManager").opened)
        tabTo("credentialsRetry")
        keyClick(Qt.Key_Space)
        show(manager({credentialsStatus: "loading"}))
        tryVerify(() => find("credentialsDone").activeFocus)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["credentialsRetryPressed", "credentialsClosed"])
    }

    // A sheet the manager presented goes: the keyboard is back on the button that opened it.
    function test_the_keyboard_returns_to_the_button_that_opened_a_sheet_data() {
        return [
            {tag: "import a key", opener: "importKey", sent: "newKeyOpened(paste)",
             presented: {newKeyDialog: {mode: "paste"}}, closed: "newKeyClosed"},
            {tag: "generate a key", opener: "generateKey", sent: "newKeyOpened(generate)",
             presented: {newKeyDialog: {mode: "generate"}}, closed: "newKeyClosed"},
            {tag: "change a password", opener: "changePassword", sent: "changePasswordOpened(c1)",
             presented: {changePasswordDialog: {username: "ana"}}, closed: "changePasswordClosed"},
            {tag: "remove a credential", opener: "removeCredential", sent: "removeCredentialRequested(c1)",
             presented: {removeCredentialConfirm: ana}, closed: "removeCredentialCancelled"},
        ]
    }

    function test_the_keyboard_returns_to_the_button_that_opened_a_sheet(data) {
        show(manager())
        tryVerify(() => find("credentialsManager").opened)
        const opener = tabTo(data.opener)
        keyClick(Qt.Key_Return)
        show(manager(data.presented))
        tryVerify(() => !opener.activeFocus)
        keyClick(Qt.Key_Escape)
        compare(scripted.actions, [data.sent, data.closed])
        show(manager())
        tryVerify(() => opener.activeFocus, 5000, "the keyboard is on " + window.activeFocusItem)
        verify(findChild(opener, "focusRing").visible)
    }

    function test_a_sheet_opened_again_starts_on_its_first_field() {
        const open = manager({changePasswordDialog: {username: "ana"}})
        show(open)
        const sheet = find("changePasswordSheet")
        tryVerify(() => sheet.opened)
        verify(find("newPassword").activeFocus)
        tabTo("changePasswordCancel")
        keyClick(Qt.Key_Escape)
        show(manager())
        tryVerify(() => !sheet.visible)
        show(open)
        tryVerify(() => sheet.opened)
        tryVerify(() => find("newPassword").activeFocus)
        scripted.clearActions()
        keyClick(Qt.Key_A)
        compare(scripted.actions, ["changePasswordChanged(a)"])
    }

    function test_the_keyboard_follows_the_prompt_from_its_fields_to_the_picker() {
        show(withPrompt({stored: null}))
        tryVerify(() => find("credentialPrompt").opened)
        tryVerify(() => find("promptUsername").activeFocus)
        // The stored credentials arrive and one is chosen: the typed fields go, the keyboard with them.
        show(withPrompt({stored: [ana, bob], selectedId: "c1"}))
        tryVerify(() => find("storedPicker").activeFocus)
        // Choosing to type again leaves the keyboard on the picker the user is using.
        show(withPrompt({stored: [ana, bob]}))
        waitForRendering(find("typedFields"))
        verify(find("storedPicker").activeFocus)
    }

    // Opened again after the service refused the credential, the prompt starts on the password to
    // type again, marked as wrong and told why, until a new one is typed.
    function test_a_refused_password_is_where_the_keyboard_starts_and_is_marked() {
        const refused = {stored: [], username: "ana", error: "O servidor recusou a credencial."}
        show(withPrompt(refused))
        tryVerify(() => find("credentialPrompt").opened)
        const password = find("promptPassword")
        tryVerify(() => password.activeFocus, 5000, "the keyboard is on " + window.activeFocusItem)
        compare(reader.description(password), "O servidor recusou a credencial.")
        verify(password.background.invalid)
        show(withPrompt(Object.assign({}, refused, {password: "nova"})))
        compare(reader.description(password), "")
        verify(!password.background.invalid)
    }

    // Every field of the sheets has its label above it, which stays as the user types, and is named
    // by it.
    function test_every_field_keeps_its_label_in_sight_data() {
        const paste = manager({newKeyDialog: {mode: "paste"}})
        const change = manager({changePasswordDialog: {username: "ana"}})
        return [
            {tag: "the prompt's user name", state: withPrompt({stored: []}), field: "promptUsername", label: "Usuário"},
            {tag: "the prompt's password", state: withPrompt({stored: []}), field: "promptPassword", label: "Senha"},
            {tag: "the prompt's domain", state: withPrompt({stored: []}), field: "promptDomain", label: "Domínio"},
            {tag: "the new password", state: change, field: "newPassword", label: "Nova senha"},
            {tag: "the confirmation", state: change, field: "confirmPassword", label: "Confirme a senha"},
            {tag: "the key's user name", state: paste, field: "newKeyUsername", label: "Usuário"},
            {tag: "the private key", state: paste, field: "privateKey", label: "Chave privada"},
            {tag: "the passphrase", state: paste, field: "passphrase", label: "Frase secreta"},
        ]
    }

    function test_every_field_keeps_its_label_in_sight(data) {
        show(data.state)
        const field = findBuilt(data.field)
        tryVerify(() => field.visible && field.width > 0)
        let labelled = field.parent
        while (labelled && !(labelled instanceof LabelledField))
            labelled = labelled.parent
        verify(labelled, "no label for " + data.field)
        const label = labelled.children[0]
        compare(label.text, data.label)
        compare(reader.name(field), data.label)
        field.forceActiveFocus()
        keyClick(Qt.Key_X)
        verify(label.visible && label.height > 0)
        verify(label.mapToItem(null, 0, label.height).y <= field.mapToItem(null, 0, 0).y, "the label is not above")
    }

    function test_tab_leaves_the_private_key_editor() {
        show(manager({newKeyDialog: {mode: "paste", username: "d"}}))
        tryVerify(() => find("newKeySheet").opened)
        const key = tabTo("privateKey")
        keyClick(Qt.Key_K)
        keyClick(Qt.Key_Tab)
        verify(find("passphrase").activeFocus)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(key.activeFocus)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(find("newKeyUsername").activeFocus)
        compare(key.text, "k")
        compare(lastAction(), "newKeyPrivateKeyChanged(k)")
    }

    function test_return_in_a_field_submits_even_when_the_button_cannot() {
        show(withPrompt({stored: [], canSubmit: false}))
        compare(find("promptSubmit").enabled, false)
        typeInto("promptPassword", "x")
        keyClick(Qt.Key_Return)
        compare(lastAction(), "credentialSubmitted")
    }

    function test_the_manage_link_cancels_then_opens_the_manager() {
        show(withPrompt({stored: []}))
        clickDrawn(findBuilt("manageCredentials"))
        compare(scripted.actions, ["credentialCancelled", "credentialsOpened"])
    }

    function test_escape_cancels_once_and_a_late_dismissal_sends_nothing() {
        show(withPrompt({stored: []}))
        const prompt = find("credentialPrompt")
        tryVerify(() => prompt.opened)
        keyClick(Qt.Key_Escape)
        compare(scripted.actions, ["credentialCancelled"])
        // The engine closed it: the cancel button of a sheet on its way out sends nothing more.
        show(signedIn({status: "ready"}))
        tryVerify(() => !prompt.visible)
        findBuilt("promptCancel").clicked()
        compare(scripted.actions, ["credentialCancelled"])
        // Reopened by the engine: it shows again, and nothing was sent for it.
        show(withPrompt({stored: [], error: "A conexão caiu."}))
        tryVerify(() => prompt.opened)
        compare(find("promptError").text, "A conexão caiu.")
        compare(scripted.actions, ["credentialCancelled"])
    }

    function test_the_connecting_as_sheet_stays_while_the_launch_is_pending() {
        const pending = signedIn({status: "ready", connectingAs: {accessId: "d1", identity: "CORP\\ana"}})
        show(pending)
        const sheet = find("connectingAs")
        tryVerify(() => sheet.opened, 3000)
        // The identity comes from the service: isolated from the sentence around it.
        compare(find("connectingAsMessage").text, "Conectando como \u2068CORP\\ana\u2069")
        keyClick(Qt.Key_Escape)
        show(pending)
        verify(sheet.visible)
        // The keyboard starts on its one button.
        verify(find("useOtherCredential").activeFocus)
        keyClick(Qt.Key_Return)
        compare(scripted.actions, ["useOtherCredentialRequested(d1)"])
        show(signedIn({status: "ready"}))
        tryVerify(() => !sheet.visible)
    }

    function test_the_manager_shows_its_content_data() {
        return [
            {tag: "loading", status: "loading", shown: "credentialsLoading", newKeys: false},
            {tag: "ready", status: "ready", shown: "credentialList", newKeys: true},
            {tag: "empty", status: "ready", credentials: [], shown: "credentialsNote", newKeys: true,
             note: "Nenhuma credencial guardada ainda."},
            {tag: "unavailable", status: "notConfigured", credentials: [], shown: "credentialsNote", newKeys: false,
             note: "Este workspace não guarda credenciais."},
            {tag: "error", status: "error", shown: "credentialsError", newKeys: false},
        ]
    }

    function test_the_manager_shows_its_content(data) {
        const state = manager({credentialsStatus: data.status, credentialsError: "a api recusou (500)"})
        if (data.credentials)
            state.credentials = data.credentials
        show(state)
        tryVerify(() => find("credentialsManager").opened)
        for (const name of ["credentialsLoading", "credentialList", "credentialsNote", "credentialsError"])
            compare(find(name).visible, name === data.shown, name)
        compare(find("importKey").visible, data.newKeys)
        compare(find("generateKey").visible, data.newKeys)
        if (data.note)
            compare(find("credentialsNote").text, data.note)
        if (data.status === "error") {
            compare(find("credentialsErrorMessage").text, "a api recusou (500)")
            mouseClick(find("credentialsRetry"))
            compare(lastAction(), "credentialsRetryPressed")
        }
    }

    function test_rows_offer_what_fits_the_credential() {
        const key = {id: "k1", username: "<b>deploy</b>", kind: "key", origin: "generated",
                     publicKey: "ssh-ed25519 AAAA deploy", fingerprint: "SHA256:x"}
        show(manager({credentials: [ana, key]}))
        const keyRow = findBuilt("credential:k1")
        const passwordRow = findBuilt("credential:c1")
        compare(findChild(passwordRow, "changePassword").visible, true)
        compare(findChild(keyRow, "changePassword").visible, false)
        compare(findChild(keyRow, "credentialKey").visible, true)
        compare(findChild(passwordRow, "credentialKey").visible, false)
        compare(findChild(keyRow, "credentialKind").text, "Chave gerada")
        compare(findChild(keyRow, "credentialUsername").text, "<b>deploy</b>")
        compare(findChild(keyRow, "credentialUsername").textFormat, Text.PlainText)
        compare(findChild(keyRow, "credentialDomain").text, "Sem domínio")
        compare(findChild(passwordRow, "credentialLastUsed").text, "Nunca usada")
        // Every row has buttons alike: a screen reader hears each named after its credential.
        compare(reader.name(findChild(passwordRow, "changePassword")), "Trocar senha de \u2068CORP\\ana\u2069")
        compare(reader.name(findChild(passwordRow, "removeCredential")), "Remover \u2068CORP\\ana\u2069")
        compare(reader.name(findChild(keyRow, "removeCredential")), "Remover \u2068<b>deploy</b>\u2069")
        const copy = findChild(keyRow, "copyPublicKey")
        // The Tab key meets the buttons in the order they are drawn: Remove, above, before the copy.
        findChild(keyRow, "removeCredential").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(copy.activeFocus, "Tab from Remove reached " + window.activeFocusItem)
        clickDrawn(copy)
        compare(scripted.clipboard(), "ssh-ed25519 AAAA deploy")
        compare(copy.symbol, "checkmark")
        tryVerify(() => copy.symbol === "doc.on.doc", 5000)
        mouseClick(findChild(passwordRow, "changePassword"))
        compare(lastAction(), "changePasswordOpened(c1)")
        mouseClick(findChild(keyRow, "removeCredential"))
        compare(lastAction(), "removeCredentialRequested(k1)")
        // The actions copy nothing to the engine.
        compare(scripted.actions.length, 2)
    }

    function test_the_removal_is_confirmed_or_cancelled_once() {
        show(manager({removeCredentialConfirm: ana}))
        const confirm = find("removeConfirm")
        tryVerify(() => confirm.opened)
        compare(confirm.accessibleName, "Remover \u2068CORP\\ana\u2069?")
        mouseClick(findBuilt("removeConfirmButton"))
        compare(scripted.actions, ["removeCredentialConfirmed"])
        show(manager({removeCredentialConfirm: ana}))
        keyClick(Qt.Key_Escape)
        compare(scripted.actions, ["removeCredentialConfirmed", "removeCredentialCancelled"])
        // Escape closed only the confirmation: the manager stays, and nothing more is sent.
        tryVerify(() => !confirm.visible)
        verify(find("credentialsManager").visible)
        compare(scripted.actions.length, 2)
    }

    function test_the_change_password_sheet() {
        show(manager({changePasswordDialog: {username: "ana", domain: ""}}))
        const sheet = find("changePasswordSheet")
        tryVerify(() => sheet.opened)
        compare(sheet.accessibleName, "Trocar senha de \u2068ana\u2069")
        verify(!find("mismatch").visible)
        typeInto("newPassword", "ab")
        compare(lastAction(), "changePasswordChanged(ab)")
        typeInto("confirmPassword", "c")
        compare(lastAction(), "changePasswordConfirmChanged(c)")
        keyClick(Qt.Key_Return)
        compare(lastAction(), "changePasswordSubmitted")
        show(manager({changePasswordDialog: {username: "ana", password: "ab", confirm: "c", mismatch: true,
                                             submitting: true}}))
        verify(find("mismatch").visible)
        compare(find("changePasswordSubmit").enabled, false)
        // Return still asks the engine, which asks the service again.
        keyClick(Qt.Key_Return)
        compare(lastAction(), "changePasswordSubmitted")
        mouseClick(find("changePasswordCancel"))
        compare(lastAction(), "changePasswordClosed")
    }

    function test_the_new_key_sheet_submits_only_from_its_button() {
        show(manager({newKeyDialog: {mode: "paste"}}))
        const sheet = find("newKeySheet")
        tryVerify(() => sheet.opened)
        compare(sheet.accessibleName, "Importar uma chave privada")
        verify(find("privateKey").visible)
        typeInto("newKeyUsername", "d")
        compare(lastAction(), "newKeyUsernameChanged(d)")
        show(manager({newKeyDialog: {mode: "paste", username: "d"}}))
        compare(find("newKeySubmit").enabled, false)
        // Return with the button disabled submits nothing.
        keyClick(Qt.Key_Return)
        compare(lastAction(), "newKeyUsernameChanged(d)")
        typeInto("privateKey", "k")
        compare(lastAction(), "newKeyPrivateKeyChanged(k)")
        // The engine's own value in the editor is no edit.
        const count = scripted.actions.length
        show(manager({newKeyDialog: {mode: "paste", username: "d", privateKey: "-----BEGIN"}}))
        compare(find("privateKey").text, "-----BEGIN")
        compare(scripted.actions.length, count)
        compare(find("newKeySubmit").enabled, true)
        find("newKeyUsername").forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(lastAction(), "newKeySubmitted")
        show(manager({newKeyDialog: {mode: "generate", username: "d", result: {publicKey: "ssh-ed25519 BBBB"}}}))
        tryVerify(() => find("newKeyOutcome").visible)
        compare(find("publicKey").text, "ssh-ed25519 BBBB")
        // The result takes the keyboard, told with what to do with it; Return still means Done.
        tryVerify(() => find("publicKey").activeFocus)
        compare(reader.name(find("publicKey")), "Adicione esta chave pública às chaves autorizadas do servidor.")
        keyClick(Qt.Key_Return)
        compare(lastAction(), "newKeyClosed")
        mouseClick(findBuilt("newKeyDone"))
        compare(scripted.actions.slice(-2), ["newKeyClosed", "newKeyClosed"])
    }

    // A dimmed button does nothing, and a screen reader is told so: disabled, with nothing to press.
    function test_a_screen_reader_is_told_which_buttons_do_nothing_data() {
        return [
            {tag: "a key for no one", state: manager({newKeyDialog: {mode: "generate"}}), button: "newKeySubmit",
             enabled: false},
            {tag: "a key for spaces", state: manager({newKeyDialog: {mode: "generate", username: "   "}}),
             button: "newKeySubmit", enabled: false},
            {tag: "a key for a name", state: manager({newKeyDialog: {mode: "generate", username: "d"}}),
             button: "newKeySubmit", enabled: true},
            {tag: "a prompt not filled", state: withPrompt({stored: []}), button: "promptSubmit", enabled: false},
            {tag: "a prompt filled", state: withPrompt({stored: [], username: "ana", password: "pw", canSubmit: true}),
             button: "promptSubmit", enabled: true},
            {tag: "a password on its way", state: manager({changePasswordDialog: {username: "ana", submitting: true}}),
             button: "changePasswordSubmit", enabled: false},
        ]
    }

    function test_a_screen_reader_is_told_which_buttons_do_nothing(data) {
        show(data.state)
        const button = findBuilt(data.button)
        tryVerify(() => button.visible && button.width > 0)
        compare(button.enabled, data.enabled)
        compare(reader.disabled(button), !data.enabled)
        compare(reader.actions(button).includes("Press"), data.enabled)
        scripted.clearActions()
        reader.act(button, "Press")
        compare(scripted.actions.length, data.enabled ? 1 : 0)
    }

    function test_closing_the_manager() {
        show(manager())
        const sheet = find("credentialsManager")
        tryVerify(() => sheet.opened)
        mouseClick(find("credentialsDone"))
        compare(scripted.actions, ["credentialsClosed"])
        keyClick(Qt.Key_Escape)
        compare(scripted.actions, ["credentialsClosed", "credentialsClosed"])
        show(signedIn({status: "ready"}))
        tryVerify(() => !sheet.visible)
        compare(scripted.actions.length, 2)
    }
}
