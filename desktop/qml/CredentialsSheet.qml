import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// The credentials manager: the stored credentials of the current workspace, where keys are imported
// or generated, passwords changed and credentials removed. It presents the change-password and
// new-key sheets and the removal confirmation.
Sheet {
    id: sheet

    required property CatalogModel catalog
    readonly property translator tr: catalog.tr

    // The manager's view model, for the removal confirmation.
    readonly property CredentialsManager model: credentials

    objectName: "credentialsManager"
    shown: credentials.open
    width: 480
    height: 420
    padding: 0
    spacing: 0
    accessibleName: tr.t("credentials.title")
    defaultButton: doneButton
    firstFocus: doneButton
    onDismissed: credentials.close()

    CredentialsManager {
        id: credentials
        catalog: sheet.catalog
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            Heading {
                Layout.fillWidth: true
                text: sheet.tr.t("credentials.title")
            }
            Note {
                Layout.fillWidth: true
                text: sheet.tr.t("credentials.description")
            }
        }
        PushButton {
            objectName: "importKey"
            visible: credentials.offersNewKeys
            Layout.alignment: Qt.AlignTop
            text: sheet.tr.t("credentials.importKey")
            onClicked: credentials.newKey(CredentialsManager.Paste)
        }
        PushButton {
            objectName: "generateKey"
            visible: credentials.offersNewKeys
            Layout.alignment: Qt.AlignTop
            text: sheet.tr.t("credentials.generateKey")
            onClicked: credentials.newKey(CredentialsManager.Generate)
        }
    }
    Divider {}
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        BusyIndicator {
            objectName: "credentialsLoading"
            anchors.centerIn: parent
            visible: credentials.content === CredentialsManager.Loading
            running: visible
            Accessible.name: sheet.tr.t("credentials.loading")
        }
        ListView {
            objectName: "credentialList"
            anchors.fill: parent
            anchors.margins: 8
            visible: credentials.content === CredentialsManager.List
            clip: true
            spacing: 4
            model: credentials.rows
            Accessible.role: Accessible.List
            Accessible.name: sheet.tr.t("credentials.title")
            ScrollBar.vertical: ScrollBar {}
            // Qt 6.4's qmllint takes ids of the file read from inside a delegate for unqualified names
            // (binding delegates to their file came with Qt 6.5): they are the file's own.
            delegate: CredentialRow {
                width: ListView.view.width
                catalog: sheet.catalog // qmllint disable unqualified
                manager: credentials // qmllint disable unqualified
            }
        }
        Note {
            objectName: "credentialsNote"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            visible: credentials.content === CredentialsManager.Empty || credentials.content === CredentialsManager.Unavailable
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Style.callout
            text: credentials.content === CredentialsManager.Unavailable ? sheet.tr.t("credentials.unavailable")
                                                     : sheet.tr.t("credentials.empty")
        }
        ColumnLayout {
            objectName: "credentialsError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 360)
            visible: credentials.content === CredentialsManager.Error
            spacing: 8
            PlainLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: sheet.tr.t("credentials.error")
                color: Style.secondaryText
                wrapMode: Text.Wrap
            }
            Note {
                objectName: "credentialsErrorMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: credentials.errorMessage
            }
            PushButton {
                objectName: "credentialsRetry"
                Layout.alignment: Qt.AlignHCenter
                text: sheet.tr.t("credentials.retry")
                onClicked: credentials.retry()
            }
        }
    }
    Divider {}
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        Item { Layout.fillWidth: true }
        PushButton {
            id: doneButton
            objectName: "credentialsDone"
            text: sheet.tr.t("credentials.done")
            highlighted: true
            onClicked: credentials.close()
        }
    }
}
