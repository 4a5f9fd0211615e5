import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// Whom the user connects as while a launch with a stored credential is under way, with a way to
// use another credential. Escape puts it away until the record changes.
Sheet {
    id: sheet

    required property CatalogModel catalog

    objectName: "connectingAs"
    shown: connecting.open
    width: 320
    accessibleName: connecting.message
    onDismissed: connecting.hide()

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
        objectName: "useOtherCredential"
        Layout.alignment: Qt.AlignHCenter
        focus: true
        text: sheet.catalog.tr.t("dialogs.credential.useOtherCredential")
        onClicked: connecting.useOtherCredential()
    }
}
