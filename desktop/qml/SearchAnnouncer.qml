import QtQuick
import Ombrivale

// Tells a screen reader what a search found once typing settles: how many accesses match, or that
// none does. Qt 6.4's accessibility bridge has neither announcements nor live-region attributes,
// and screen readers speak a changed name only on the object that holds the keyboard; what they
// speak wherever it is, without taking the keyboard, is a notification that shows. So each new
// outcome shows anew an object of the notification role named by it. Nothing is drawn.
Item {
    id: announcer

    required property CatalogModel catalog
    // How long typing pauses before the outcome is told.
    property int settle: 700
    // The outcome told last; empty while there is nothing to tell, when nothing shows.
    property string told: ""

    function tell(outcome: string) {
        if (outcome === told)
            return
        visible = false
        told = outcome
        visible = outcome !== ""
    }

    visible: false
    width: 1
    height: 1
    Accessible.role: Accessible.Notification
    Accessible.name: told

    Timer {
        id: settling
        interval: announcer.settle
        onTriggered: announcer.tell(announcer.catalog.searchOutcome)
    }
    Connections {
        target: announcer.catalog
        function onQueryChanged() { settling.restart() }
        function onSearchOutcomeChanged() { settling.restart() }
    }
}
