import QtQuick
import QtTest
import Ombrivale
import OmbrivaleTest

// What every view test starts from: a main window over a scripted catalog, and the ways to reach
// into it.
TestCase {
    id: harness

    property ScriptedCatalog scripted: null
    property Main window: null

    when: windowShown

    Component {
        id: scriptedCatalog
        ScriptedCatalog {}
    }
    Component {
        id: mainWindow
        Main {}
    }

    function init() {
        QmlWarnings.failTheTestOnThem()
        scripted = createTemporaryObject(scriptedCatalog, harness)
        window = createTemporaryObject(mainWindow, null, {catalog: scripted.model})
        window.show()
        window.requestActivate()
        tryVerify(() => window.active)
        // Each test starts as a user of the pointer, whatever keys the test before pressed: what the
        // window does for a user of the keys follows their last press.
        mouseClick(window.contentItem, 1, window.contentItem.height - 1)
    }

    // The window goes first: it reads the scripted catalog to its last binding.
    function cleanup() {
        window.destroy()
        wait(0)
    }

    // Delivers a snapshot and waits until the window shows it.
    function show(description) {
        const before = published
        scripted.push(description)
        tryVerify(() => published > before, 5000, "snapshot not published")
    }

    property int published: 0
    Connections {
        target: harness.scripted ? harness.scripted.model : null
        function onSnapshotChanged() { harness.published++ }
    }

    // Through the window's items (popups included), then its objects.
    function lookUp(name) {
        return findChild(window.contentItem.parent, name) ?? findChild(window, name)
    }

    function find(name) {
        const found = lookUp(name)
        verify(found, "no item named " + name)
        return found
    }

    // An item the views build on their next layout (list delegates, popup contents).
    function findBuilt(name) {
        tryVerify(() => lookUp(name), 5000, "no item named " + name)
        return lookUp(name)
    }

    // Clicks an item once it is laid out and drawn where it stands: a layout that is still settling
    // (a popup's content built from the snapshot just shown) would take the click elsewhere.
    function clickDrawn(item) {
        tryVerify(() => item.visible && item.width > 0 && item.height > 0)
        waitForRendering(item)
        mouseClick(item)
    }

    function lastAction() { return scripted.actions[scripted.actions.length - 1] }

    function signedIn(state) {
        state.user = state.user ?? {name: "Ana Maria", email: "ana@example.com"}
        state.initials = state.initials ?? "AM"
        state.currentWorkspace = state.currentWorkspace ?? {alias: "acme", label: "Acme"}
        return state
    }
}
