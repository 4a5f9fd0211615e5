import QtQuick
import QtQml.Models
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// The main window: the warning strip above the screen for the catalog's state, the toolbar, and
// the sheets of the window. Everything follows the model's latest snapshot. The keyboard's ways
// of the desktop: Ctrl+Q quits (from any window of the application), Ctrl+W closes this window,
// which quits too, and Ctrl+, opens the preferences.
ApplicationWindow {
    id: window

    required property CatalogModel catalog
    // The settings window, once the application has one; the account panel opens it.
    property Window preferencesWindow: null
    // Whether the keyboard has been on anything yet: until then nothing of it can go away.
    property bool keyboardPlaced: false
    // Read from the start, so that the first press is seen.
    readonly property bool keysInUse: KeyboardUse.inUse

    // Tells a screen reader the outcome of an action that shows none, or none where the reader is.
    function announce(message: string) { announcer.tell(message) }

    function openPreferences() {
        if (!preferencesWindow)
            return
        preferencesWindow.show()
        preferencesWindow.raise()
        preferencesWindow.requestActivate()
    }

    // What holds the keyboard and every item it lies in: any of them hiding takes it out of sight.
    function lineOf(item: Item): list<Item> {
        const line = []
        for (let above = item; above; above = above.parent)
            line.push(above)
        return line
    }

    // Whether the keyboard is on nothing the user sees in the window's own content. A sheet or the
    // account panel looks after its own.
    function keyboardAstray(): bool {
        const holder = activeFocusItem
        if (!holder || holder === contentItem || holder === contentItem.parent)
            return true
        const line = lineOf(holder)
        return !holder.visible && (line.includes(contentItem) || line.includes(header))
    }

    // When what holds the keyboard goes away under the user's keys (the warning strip's button, the
    // sign-in button as the catalog takes its place, the workspace picked in the account panel as
    // it closes), the keyboard goes where the user now works: the catalog at its cursor, or the
    // screen's button, else the search. While the catalog loads, the screen that follows decides.
    function keepKeyboardInSight() {
        if (!active || !keyboardPlaced || !keysInUse || content.loading || !keyboardAstray())
            return
        content.takeKeyboard()
        if (keyboardAstray())
            toolbar.focusSearch()
    }

    // Where the keyboard goes once the account panel that the user's choice closed is gone, rather
    // than back to the avatar: the search, to look in the workspace chosen (`"search"`); the
    // screen that follows, once it shows, after signing out (`"screen"`).
    property string keyboardAfterPanel: ""

    function handKeyboardOnAfterPanel(place: string) {
        if (keysInUse)
            keyboardAfterPanel = place
    }

    function keyboardPastPanel() {
        if (keyboardAfterPanel === "" || catalog.snapshot.panelOpen)
            return
        if (keyboardAfterPanel === "search")
            toolbar.focusSearch()
        else if (content.loading)
            return
        else
            content.takeKeyboard()
        keyboardAfterPanel = ""
    }

    // The window opens with the keyboard on the first screen's first control, once the screen after
    // the loading one shows: nothing else holds it yet.
    function placeKeyboardFirst() {
        if (keyboardPlaced || content.loading)
            return
        content.takeKeyboard()
        if (keyboardAstray())
            toolbar.focusSearch()
    }

    title: "Ombrivale"
    width: 1080
    height: 720
    minimumWidth: 720
    minimumHeight: 460
    color: Style.window

    palette.window: Style.window
    palette.windowText: Style.text
    palette.base: Style.surface
    palette.alternateBase: Style.bar
    palette.text: Style.text
    palette.button: Style.controlFill
    palette.buttonText: Style.text
    palette.highlight: Style.accentFill
    palette.highlightedText: Style.accentFillText
    palette.placeholderText: Style.secondaryText
    palette.light: Style.controlLight
    palette.midlight: Style.controlMidlight
    palette.mid: Style.controlMid
    palette.dark: Style.controlDark
    palette.shadow: Style.shadow
    palette.toolTipBase: Style.toolTip
    palette.toolTipText: Style.text
    palette.disabled.buttonText: Style.secondaryText
    palette.disabled.windowText: Style.secondaryText
    palette.disabled.text: Style.secondaryText

    // Closing this window ends the application, whatever other window is open.
    onClosing: catalog.mainWindowClosed()
    onActiveFocusItemChanged: {
        if (!keyboardAstray())
            keyboardPlaced = true
        Qt.callLater(keepKeyboardInSight) // qmllint disable type
    }
    onActiveChanged: Qt.callLater(keepKeyboardInSight) // qmllint disable type

    Instantiator {
        model: window.lineOf(window.activeFocusItem)
        // Qt 6.4's qmllint takes ids of the file read from inside a delegate for unqualified names
        // (binding delegates to their file came with Qt 6.5): they are the file's own.
        delegate: Connections {
            required property Item modelData
            target: modelData
            function onVisibleChanged() { Qt.callLater(window.keepKeyboardInSight) } // qmllint disable unqualified type
        }
    }
    Connections {
        target: window.catalog
        function onScreenChanged() {
            Qt.callLater(window.keepKeyboardInSight) // qmllint disable type
            Qt.callLater(window.keyboardPastPanel) // qmllint disable type
            Qt.callLater(window.placeKeyboardFirst) // qmllint disable type
        }
        function onSnapshotRecordChanged() { Qt.callLater(window.keyboardPastPanel) } // qmllint disable type
    }

    Binding {
        target: Style
        property: "dark"
        value: window.catalog.snapshot.dark
    }

    header: CatalogToolbar {
        id: toolbar
        catalog: window.catalog
        onResultsRequested: content.enterResults()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Banner {
            objectName: "banner"
            Layout.fillWidth: true
            visible: window.catalog.snapshot.hasWarning
            text: window.catalog.snapshot.warning
            action: window.catalog.tr.t("warnings.dismiss")
            onActivated: window.catalog.warningDismissed()
        }
        CatalogContent {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            catalog: window.catalog
            onLeftAtTop: toolbar.focusSearch()
        }
    }
    CredentialSheets { catalog: window.catalog }
    Announcer {
        id: announcer
        objectName: "announcer"
    }

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: window.close()
    }
    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.close()
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.openPreferences()
    }
}
