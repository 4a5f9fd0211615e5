import QtQuick
import Ombrivale
import QtQuick.Layouts

// One stored credential of the manager: who it is, its kind, a key's public half with a copy
// button and its fingerprint, when it was last used; changing a password and removing.
Item {
    id: row

    required property string credentialId
    required property string username
    required property string domain
    required property bool hasDomain
    required property string kind
    required property string publicKey
    required property string fingerprint
    required property string lastUsed
    required property bool changePassword
    required property string changePasswordName
    required property string removeName
    required property CatalogModel catalog
    required property CredentialsManager manager
    readonly property translator tr: catalog.tr

    objectName: "credential:" + credentialId
    implicitHeight: layout.implicitHeight + 16
    Accessible.role: Accessible.ListItem
    Accessible.name: hasDomain ? domain + "\\" + username : username
    Accessible.description: kind + ", " + lastUsed

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Style.quaternaryFill
    }
    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12
        // The buttons drawn at the top of the row come first for the Tab key and screen readers,
        // before the public key's copy button drawn below them: the row is laid out from its
        // trailing edge.
        layoutDirection: Qt.RightToLeft

        ColumnLayout {
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            Layout.leftMargin: 8
            spacing: 4
            FlatButton {
                objectName: "changePassword"
                visible: row.changePassword
                Layout.alignment: Qt.AlignRight
                text: row.tr.t("credentials.changePassword")
                Accessible.name: row.changePasswordName
                onClicked: row.manager.changePassword(row.credentialId)
            }
            FlatButton {
                objectName: "removeCredential"
                Layout.alignment: Qt.AlignRight
                text: row.tr.t("credentials.remove")
                Accessible.name: row.removeName
                onClicked: row.manager.remove(row.credentialId)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                PlainLabel {
                    objectName: "credentialUsername"
                    text: row.username
                    font.pixelSize: Style.subheadline
                    font.weight: Font.DemiBold
                }
                Note {
                    objectName: "credentialDomain"
                    Layout.fillWidth: true
                    text: row.domain
                    wrapMode: Text.NoWrap
                }
            }
            Note {
                objectName: "credentialKind"
                text: row.kind
            }
            RowLayout {
                objectName: "credentialKey"
                visible: row.publicKey !== ""
                Layout.fillWidth: true
                spacing: 4
                PlainLabel {
                    Layout.fillWidth: true
                    text: row.publicKey
                    font.family: "monospace"
                    font.pixelSize: Style.caption
                    elide: Text.ElideMiddle
                }
                CopyButton {
                    objectName: "copyPublicKey"
                    catalog: row.catalog
                    value: row.publicKey
                    label: row.tr.t("credentials.copyPublicKey")
                    copiedMessage: row.tr.t("credentials.copied")
                }
            }
            Note {
                objectName: "credentialFingerprint"
                visible: row.publicKey !== "" && row.fingerprint !== ""
                Layout.fillWidth: true
                text: row.fingerprint
                font.pixelSize: Style.caption2
            }
            Note {
                objectName: "credentialLastUsed"
                text: row.lastUsed
                font.pixelSize: Style.caption2
            }
        }
    }
}
