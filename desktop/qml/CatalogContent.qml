import QtQuick
import Ombrivale

// The screen for where the catalog stands: the loading placeholder, a centred message, or the
// catalog itself. The list stays built across the other screens, so a reload keeps its place.
Item {
    id: content

    required property CatalogModel catalog
    readonly property screenRecord screen: catalog.screen

    Skeleton {
        objectName: "skeleton"
        anchors.fill: parent
        visible: content.screen.kind === MainScreen.Skeleton
        label: content.screen.title
        columns: content.catalog.rows.columns
    }
    StateScreen {
        objectName: "stateScreen"
        anchors.fill: parent
        visible: content.screen.kind === MainScreen.Message
        screen: content.screen
        onActivated: content.catalog.screenButtonPressed()
    }
    CatalogList {
        objectName: "catalogList"
        anchors.fill: parent
        visible: content.screen.kind === MainScreen.Sections
        catalog: content.catalog
    }
}
