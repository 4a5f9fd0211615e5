import QtQuick
import Ombrivale

// The screen for where the catalog stands: the loading placeholder, a centred message, or the
// catalog itself. The list stays built across the other screens, so a reload keeps its place.
Item {
    id: content

    required property CatalogModel catalog
    readonly property screenRecord screen: catalog.screen

    // Up from the first row of the catalog.
    signal leftAtTop()

    // While the catalog loads, which screen comes next is not known yet.
    readonly property bool loading: screen.kind === MainScreen.Skeleton

    // The keyboard goes to where the user works on this screen: the catalog at its cursor, or the
    // screen's button.
    function takeKeyboard() {
        if (list.visible)
            list.enter()
        else if (stateScreen.visible)
            stateScreen.takeKeyboard()
    }

    // The keyboard goes to the first result, when the catalog is shown.
    function enterResults() {
        if (list.visible)
            list.enterResults()
    }

    Skeleton {
        objectName: "skeleton"
        anchors.fill: parent
        visible: content.screen.kind === MainScreen.Skeleton
        label: content.screen.title
        columns: content.catalog.rows.columns
    }
    StateScreen {
        id: stateScreen
        objectName: "stateScreen"
        anchors.fill: parent
        visible: content.screen.kind === MainScreen.Message
        catalog: content.catalog
        screen: content.screen
        onActivated: content.catalog.screenButtonPressed()
    }
    CatalogList {
        id: list
        objectName: "catalogList"
        anchors.fill: parent
        visible: content.screen.kind === MainScreen.Sections
        catalog: content.catalog
        onLeftAtTop: content.leftAtTop()
    }
    SearchAnnouncer {
        objectName: "searchAnnouncer"
        catalog: content.catalog
    }
}
