import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// Whom the user connects as while a launch with a stored credential is under way, with a way to
// use another credential. Nothing in the window puts it away: only the end of the launch does.
Sheet {
    id: sheet

    required property CatalogModel catalog

    objectName: "connectingAs"
    shown: connecting.open
    width: 320
    dismissable: false
    accessibleName: connecting.message
    firstFocus: useOther

    ConnectingAs {
        id: connecting
        catalog: sheet.catalog
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        running: sheet.visible
        Accessible.ignored: true
    }
    PlainLabel {
        objectName: "connectingAsMessage"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: connecting.message
        wrapMode: Text.Wrap
    }
    FlatButton {
        id: useOther
        objectName: "useOtherCredential"
        Layout.alignment: Qt.AlignHCenter
        text: sheet.catalog.tr.t("dialogs.credential.useOtherCredential")
        onClicked: connecting.useOtherCredential()
    }
}
