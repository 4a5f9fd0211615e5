import QtQuick
import Ombrivale

// Tells a screen reader what a search found once typing settles: how many accesses match, or that
// none does; an outcome told already is not told again.
Announcer {
    id: announcer

    required property CatalogModel catalog
    // How long typing pauses before the outcome is told.
    property int settle: 700

    Timer {
        id: settling
        interval: announcer.settle
        onTriggered: {
            if (announcer.catalog.searchOutcome !== announcer.told)
                announcer.tell(announcer.catalog.searchOutcome)
        }
    }
    Connections {
        target: announcer.catalog
        function onQueryChanged() { settling.restart() }
        function onSearchOutcomeChanged() { settling.restart() }
    }
}
