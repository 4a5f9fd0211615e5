import QtQuick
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

    function openPreferences() {
        if (!preferencesWindow)
            return
        preferencesWindow.show()
        preferencesWindow.raise()
        preferencesWindow.requestActivate()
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
    palette.highlight: Style.brandAccent
    palette.highlightedText: Style.onAccent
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
