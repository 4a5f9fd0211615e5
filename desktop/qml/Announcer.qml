import QtQuick

// Tells a screen reader a message without taking the keyboard. Qt 6.4's accessibility bridge has
// neither announcements nor live-region attributes, and screen readers speak a changed name only on
// the object that holds the keyboard; what they speak wherever it is, without taking the keyboard,
// is a notification that shows. So each message shows anew an object of the notification role
// named by it. Nothing is drawn.
Item {
    id: announcer

    // The message told last; empty while there is nothing to tell, when nothing shows.
    property string told: ""

    function tell(message: string) {
        visible = false
        told = message
        visible = message !== ""
    }

    visible: false
    width: 1
    height: 1
    Accessible.role: Accessible.Notification
    Accessible.name: told
}
