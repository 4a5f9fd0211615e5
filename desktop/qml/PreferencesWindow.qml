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
    height: form.implicitHeight + 56
    minimumWidth: 480
    minimumHeight: height
    maximumWidth: 480
    maximumHeight: height
    color: Style.window
    onVisibleChanged: visible ? preferences.opened() : preferences.closed()

    Shortcut {
        sequence: "Ctrl+W"
        onActivated: window.close()
    }
    Binding {
        target: window
        property: "palette"
        value: window.mainWindow ? window.mainWindow.palette : null
        when: window.mainWindow !== null
    }

    component FormLabel: PlainLabel {
        Layout.preferredWidth: 150
        Layout.alignment: Qt.AlignTop
        topPadding: 4
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
    }
    component FormCell: ColumnLayout {
        // The label column's width and the spacing away.
        Layout.preferredWidth: parent ? parent.width - 166 : 0
        spacing: 4
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 12
        radius: 10
        color: Style.surface
        border.color: Style.separator

        GridLayout {
            id: form
            anchors.fill: parent
            anchors.margins: 16
            columns: 2
            columnSpacing: 16
            rowSpacing: 14

            FormLabel {
                text: window.tr.t("preferences.appearance.label")
            }
            FormCell {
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
            FormLabel {
                text: window.tr.t("preferences.language.label")
            }
            FormCell {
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
            FormLabel {
                text: window.tr.t("preferences.sessions.label")
            }
            FormCell {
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
            FormLabel {
                text: window.tr.t("preferences.updates.label")
            }
            FormCell {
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
            FormLabel {
                text: window.tr.t("preferences.cli.label")
            }
            FormCell {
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
            FormLabel {
                text: window.tr.t("preferences.cli.agents")
            }
            FormCell {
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
