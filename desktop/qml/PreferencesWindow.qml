import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// The settings window: appearance, language, high-resolution sessions, updates, the command-line
// program and the agents page. It tells the engine when it opens and closes.
ApplicationWindow {
    id: window

    required property Preferences preferences
    // The main window, whose colours this one shares.
    property ApplicationWindow mainWindow: null
    readonly property var tr: preferences.catalog.tr

    title: tr.t("preferences.title")
    width: 480
    height: form.implicitHeight + 40
    minimumWidth: 480
    minimumHeight: height
    maximumWidth: 480
    maximumHeight: height
    color: Style.window
    onVisibleChanged: visible ? preferences.opened() : preferences.closed()

    Binding {
        target: window
        property: "palette"
        value: window.mainWindow ? window.mainWindow.palette : null
        when: window.mainWindow !== null
    }

    component FormRow: RowLayout {
        property string label
        default property alias content: holder.data
        Layout.fillWidth: true
        spacing: 16
        PlainLabel {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            topPadding: 4
            text: parent.label
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            id: holder
            Layout.fillWidth: true
            spacing: 4
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 12
        radius: 10
        color: Style.surface
        border.color: Style.separator

        ColumnLayout {
            id: form
            anchors.fill: parent
            anchors.margins: 16
            spacing: 14

            FormRow {
                label: window.tr.t("preferences.appearance.label")
                RowLayout {
                    objectName: "appearance"
                    spacing: 0
                    Accessible.role: Accessible.Grouping
                    Accessible.name: window.tr.t("preferences.appearance.label")
                    Repeater {
                        model: ["system", "light", "dark"]
                        SegmentButton {
                            required property string modelData
                            objectName: "theme:" + modelData
                            text: window.tr.t("preferences.appearance." + modelData)
                            chosen: window.preferences.theme === modelData
                            onClicked: window.preferences.themeChosen(modelData)
                        }
                    }
                }
            }
            FormRow {
                label: window.tr.t("preferences.language.label")
                PlainComboBox {
                    id: language
                    readonly property var choices: ["system", "pt", "en"]
                    objectName: "language"
                    Layout.preferredWidth: 200
                    model: choices.map(choice => window.tr.t("preferences.language." + choice))
                    currentIndex: choices.indexOf(window.preferences.language)
                    accessibleName: window.tr.t("preferences.language.label")
                    onActivated: index => window.preferences.languageChosen(choices[index])
                }
            }
            FormRow {
                label: window.tr.t("preferences.sessions.label")
                CheckField {
                    objectName: "retina"
                    Layout.fillWidth: true
                    text: window.tr.t("preferences.sessions.retina")
                    checked: window.preferences.retinaDefault
                    onToggled: window.preferences.retinaToggled(checked)
                }
                Note {
                    Layout.fillWidth: true
                    text: window.tr.t("preferences.sessions.retinaHint")
                }
            }
            FormRow {
                label: window.tr.t("preferences.updates.label")
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: 8
                    PlainLabel {
                        objectName: "version"
                        text: window.preferences.version
                    }
                    PushButton {
                        objectName: "checkUpdate"
                        text: window.tr.t("preferences.updates.check")
                        onClicked: window.preferences.checkUpdate()
                    }
                }
                Note {
                    objectName: "updateCaption"
                    visible: window.preferences.updateCaption !== ""
                    Layout.alignment: Qt.AlignRight
                    text: window.preferences.updateCaption
                }
            }
            FormRow {
                label: window.tr.t("preferences.cli.label")
                PushButton {
                    objectName: "installCli"
                    Layout.alignment: Qt.AlignRight
                    text: window.preferences.installLabel
                    enabled: !window.preferences.installing
                    onClicked: window.preferences.install()
                }
                Note {
                    Layout.alignment: Qt.AlignRight
                    text: window.tr.t("preferences.cli.installHint")
                }
            }
            FormRow {
                label: window.tr.t("preferences.cli.agents")
                PushButton {
                    objectName: "agentsPage"
                    Layout.alignment: Qt.AlignRight
                    text: window.tr.t("preferences.cli.agents")
                    enabled: window.preferences.agentsPageAvailable
                    onClicked: window.preferences.openAgentsPage()
                }
                Note {
                    Layout.alignment: Qt.AlignRight
                    text: window.tr.t("preferences.cli.agentsHint")
                }
            }
        }
    }
}
