import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// The credential prompt before a connection: a stored credential from the picker, or a user name,
// password and domain typed in, perhaps to be stored.
Sheet {
    id: sheet

    required property CatalogModel catalog
    readonly property translator tr: catalog.tr

    objectName: "credentialPrompt"
    shown: prompt.open
    width: 340
    accessibleName: tr.t("dialogs.credential.title")
    defaultButton: submitButton
    // Qt 6.4's qmllint types a choice between two kinds of item as a plain object; both are items.
    firstFocus: !prompt.typedFields ? picker : prompt.startsOnPassword ? password : username // qmllint disable type
    onDismissed: prompt.cancel()

    CredentialPrompt {
        id: prompt
        catalog: sheet.catalog
    }

    Heading {
        Layout.fillWidth: true
        text: sheet.tr.t("dialogs.credential.title")
    }
    PlainLabel {
        objectName: "promptError"
        visible: prompt.error !== ""
        Layout.fillWidth: true
        text: prompt.error
        color: Style.danger
        font.pixelSize: Style.callout
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
    }
    RowLayout {
        objectName: "promptLoading"
        visible: prompt.stored === CredentialPrompt.Loading
        spacing: 8
        BusyIndicator {
            running: parent.visible
            implicitWidth: 20
            implicitHeight: 20
            Accessible.ignored: true
        }
        Note {
            text: sheet.tr.t("dialogs.credential.loadingCredentials")
            font.pixelSize: Style.body
        }
    }
    RowLayout {
        visible: prompt.stored === CredentialPrompt.Picker
        Layout.fillWidth: true
        spacing: 8
        PlainLabel {
            text: sheet.tr.t("dialogs.credential.credential")
            Accessible.ignored: true
        }
        PlainComboBox {
            id: picker
            objectName: "storedPicker"
            Layout.fillWidth: true
            model: prompt.pickerLabels
            currentIndex: prompt.pickerIndex
            accessibleName: sheet.tr.t("dialogs.credential.credential")
            onActivated: index => prompt.choose(index)
            onReturnPressed: sheet.pressDefault()
        }
    }
    ColumnLayout {
        objectName: "typedFields"
        visible: prompt.typedFields
        Layout.fillWidth: true
        spacing: 12
        LabelledField {
            label: sheet.tr.t("dialogs.credential.username")
            SheetTextField {
                id: username
                objectName: "promptUsername"
                Layout.fillWidth: true
                source: prompt
                field: "username"
                label: sheet.tr.t("dialogs.credential.username")
                Keys.onReturnPressed: prompt.submit()
                Keys.onEnterPressed: prompt.submit()
            }
        }
        LabelledField {
            label: sheet.tr.t("dialogs.credential.password")
            PasswordField {
                id: password
                objectName: "promptPassword"
                invalidReason: prompt.passwordInvalid ? prompt.error : ""
                Layout.fillWidth: true
                source: prompt
                field: "password"
                label: sheet.tr.t("dialogs.credential.password")
                Keys.onReturnPressed: prompt.submit()
                Keys.onEnterPressed: prompt.submit()
            }
        }
        LabelledField {
            label: sheet.tr.t("dialogs.credential.domain")
            SheetTextField {
                objectName: "promptDomain"
                Layout.fillWidth: true
                source: prompt
                field: "domain"
                label: sheet.tr.t("dialogs.credential.domain")
                Keys.onReturnPressed: prompt.submit()
                Keys.onEnterPressed: prompt.submit()
            }
        }
        CheckField {
            objectName: "promptStore"
            visible: prompt.storeToggle
            Layout.fillWidth: true
            text: prompt.storeLabel
            checked: prompt.store
            onToggled: prompt.storeToggled(checked)
        }
    }
    FlatButton {
        objectName: "manageCredentials"
        text: sheet.tr.t("dialogs.credential.manageCredentials")
        onClicked: prompt.manageCredentials()
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        PushButton {
            objectName: "promptCancel"
            text: sheet.tr.t("dialogs.credential.cancel")
            onClicked: prompt.cancel()
        }
        PushButton {
            id: submitButton
            objectName: "promptSubmit"
            text: sheet.tr.t("dialogs.credential.submit")
            highlighted: true
            enabled: prompt.canSubmit
            onClicked: prompt.submit()
        }
    }
}
