import QtQuick
import Ombrivale
import QtQuick.Layouts

// A new password for a stored password credential, typed twice. Whether the two agree is the
// engine's decision.
Sheet {
    id: sheet

    required property CatalogModel catalog
    readonly property translator tr: catalog.tr

    objectName: "changePasswordSheet"
    shown: change.open
    width: 320
    accessibleName: change.title
    defaultButton: submitButton
    firstFocus: newPassword
    onDismissed: change.cancel()

    ChangePassword {
        id: change
        catalog: sheet.catalog
    }

    Heading {
        Layout.fillWidth: true
        text: change.title
    }
    LabelledField {
        label: sheet.tr.t("credentials.changePasswordDialog.password")
        PasswordField {
            id: newPassword
            objectName: "newPassword"
            Layout.fillWidth: true
            source: change
            field: "password"
            label: sheet.tr.t("credentials.changePasswordDialog.password")
            Keys.onReturnPressed: change.submit()
            Keys.onEnterPressed: change.submit()
        }
    }
    LabelledField {
        label: sheet.tr.t("credentials.changePasswordDialog.confirm")
        PasswordField {
            objectName: "confirmPassword"
            Layout.fillWidth: true
            source: change
            field: "confirm"
            label: sheet.tr.t("credentials.changePasswordDialog.confirm")
            Keys.onReturnPressed: change.submit()
            Keys.onEnterPressed: change.submit()
        }
    }
    PlainLabel {
        objectName: "mismatch"
        visible: change.mismatch
        Layout.fillWidth: true
        text: sheet.tr.t("credentials.changePasswordDialog.mismatch")
        color: Style.danger
        font.pixelSize: Style.callout
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        PushButton {
            objectName: "changePasswordCancel"
            text: sheet.tr.t("credentials.cancel")
            onClicked: change.cancel()
        }
        PushButton {
            id: submitButton
            objectName: "changePasswordSubmit"
            text: sheet.tr.t("credentials.changePasswordDialog.submit")
            highlighted: true
            enabled: !change.submitting
            onClicked: change.submit()
        }
    }
}
