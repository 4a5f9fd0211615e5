import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// A key pair for a user name: a private key pasted in (with its passphrase) or one the service
// generates; then the public key to install on the host, with a copy button, where the keyboard
// goes as it shows. Only the default button submits the form.
Sheet {
    id: sheet

    required property CatalogModel catalog
    readonly property translator tr: catalog.tr

    objectName: "newKeySheet"
    shown: key.open
    width: 360
    accessibleName: key.title
    defaultButton: key.outcome ? doneButton : submitButton
    // Qt 6.4's qmllint types a choice between two kinds of item as a plain object; both are items.
    firstFocus: key.outcome ? publicKey : username // qmllint disable type
    onDismissed: key.close()

    NewKey {
        id: key
        catalog: sheet.catalog
    }

    Heading {
        Layout.fillWidth: true
        text: key.title
    }
    ColumnLayout {
        objectName: "newKeyForm"
        visible: !key.outcome
        Layout.fillWidth: true
        spacing: 12
        Note {
            Layout.fillWidth: true
            text: sheet.tr.t("credentials.keyDialog.description")
            font.pixelSize: Style.callout
        }
        LabelledField {
            label: sheet.tr.t("credentials.keyDialog.username")
            SheetTextField {
                id: username
                objectName: "newKeyUsername"
                Layout.fillWidth: true
                source: key
                field: "username"
                label: sheet.tr.t("credentials.keyDialog.username")
            }
        }
        LabelledField {
            visible: key.pasteFields
            label: sheet.tr.t("credentials.keyDialog.privateKey")
            ScrollView {
                objectName: "privateKeyEditor"
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                background: FieldFrame {
                    field: privateKey
                    radius: 6
                }
                SheetTextArea {
                    id: privateKey
                    objectName: "privateKey"
                    source: key
                    field: "privateKey"
                    accessibleName: sheet.tr.t("credentials.keyDialog.privateKey")
                }
            }
        }
        LabelledField {
            visible: key.pasteFields
            label: sheet.tr.t("credentials.keyDialog.passphrase")
            PasswordField {
                objectName: "passphrase"
                Layout.fillWidth: true
                source: key
                field: "passphrase"
                label: sheet.tr.t("credentials.keyDialog.passphrase")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            PushButton {
                objectName: "newKeyCancel"
                text: sheet.tr.t("credentials.cancel")
                onClicked: key.close()
            }
            PushButton {
                id: submitButton
                objectName: "newKeySubmit"
                text: key.submitLabel
                highlighted: true
                enabled: key.canSubmit
                onClicked: key.submit()
            }
        }
    }
    ColumnLayout {
        objectName: "newKeyOutcome"
        visible: key.outcome
        Layout.fillWidth: true
        spacing: 12
        Note {
            Layout.fillWidth: true
            text: sheet.tr.t("credentials.keyDialog.resultDescription")
            font.pixelSize: Style.callout
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            // The result takes the keyboard, named by what to do with it, so that a screen reader
            // reads both.
            SelectableText {
                id: publicKey
                objectName: "publicKey"
                Layout.fillWidth: true
                text: key.publicKey
                activeFocusOnTab: true
                wrapMode: TextEdit.WrapAnywhere
                color: Style.text
                selectionColor: Style.accentFill
                selectedTextColor: Style.accentFillText
                font.family: "monospace"
                font.pixelSize: Style.caption
                Accessible.role: Accessible.EditableText
                Accessible.name: sheet.tr.t("credentials.keyDialog.resultDescription")
            }
            CopyButton {
                objectName: "copyNewPublicKey"
                Layout.alignment: Qt.AlignTop
                catalog: sheet.catalog
                value: key.publicKey
                label: sheet.tr.t("credentials.copyPublicKey")
                copiedMessage: sheet.tr.t("credentials.copied")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PushButton {
                id: doneButton
                objectName: "newKeyDone"
                text: sheet.tr.t("credentials.done")
                highlighted: true
                onClicked: key.close()
            }
        }
    }
}
