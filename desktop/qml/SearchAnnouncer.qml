import QtQuick
import Ombrivale

// Tells a screen reader what a search found once typing settles: how many accesses match, or that
// none does. Qt 6.4's accessibility bridge has neither announcements nor live-region attributes;
// the nearest it offers is an object of the status role whose name changes, which it reports to
// screen readers as a change of name. Nothing is drawn.
Item {
    id: announcer

    required property CatalogModel catalog
    // How long typing pauses before the outcome is told.
    property int settle: 700
    // The outcome told last.
    property string told: ""

    width: 1
    height: 1
    Accessible.role: Accessible.StatusBar
    Accessible.name: told

    Timer {
        id: settling
        interval: announcer.settle
        onTriggered: announcer.told = announcer.catalog.searchOutcome
    }
    Connections {
        target: announcer.catalog
        function onQueryChanged() { settling.restart() }
        function onSearchOutcomeChanged() { settling.restart() }
    }
}
