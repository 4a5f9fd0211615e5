import QtQuick
import Ombrivale
import QtQuick.Layouts

// Confirms the removal of a stored credential. The keyboard starts on the button that keeps the
// credential.
Sheet {
    id: confirm

    required property CatalogModel catalog
    required property CredentialsManager manager
    readonly property translator tr: catalog.tr

    objectName: "removeConfirm"
    shown: manager.removeOpen
    width: 320
    accessibleName: manager.removeTitle
    firstFocus: cancelButton
    onDismissed: manager.cancelRemoval()

    Heading {
        Layout.fillWidth: true
        text: confirm.manager.removeTitle
    }
    PlainLabel {
        Layout.fillWidth: true
        text: confirm.tr.t("credentials.removeBody")
        wrapMode: Text.Wrap
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        PushButton {
            id: cancelButton
            objectName: "removeCancel"
            text: confirm.tr.t("credentials.cancel")
            onClicked: confirm.manager.cancelRemoval()
        }
        PushButton {
            objectName: "removeConfirmButton"
            text: confirm.tr.t("credentials.removeConfirm")
            palette.buttonText: Style.danger
            onClicked: confirm.manager.confirmRemoval()
        }
    }
}
