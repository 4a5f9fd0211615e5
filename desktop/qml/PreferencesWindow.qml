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
    readonly property translator tr: preferences.catalog.tr

    // As tall as the form in the current language, and no taller or shorter.
    readonly property int fittedHeight: Math.ceil(form.implicitHeight) + 56

    // The limits open up before the height changes and close on it after: bound alike, a window
    // that shrinks met its old minimum first and kept its old height, its top cut off.
    function fit() {
        minimumHeight = Math.min(minimumHeight, fittedHeight)
        maximumHeight = Math.max(maximumHeight, fittedHeight)
        height = fittedHeight
        minimumHeight = fittedHeight
        maximumHeight = fittedHeight
    }

    title: tr.t("preferences.title")
    width: 480
    minimumWidth: 480
    maximumWidth: 480
    color: Style.window
    onVisibleChanged: visible ? preferences.opened() : preferences.closed()
    onFittedHeightChanged: fit()
    Component.onCompleted: fit()

    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: window.close()
    }
    // How a check for an update ended, which shows nothing when there is none.
    Announcer {
        id: announcer
        objectName: "announcer"
    }
    Connections {
        target: window.preferences
        function onUpdateCheckAnswered(outcome) { announcer.tell(outcome) }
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
        // The label column's width and the spacing away; what it holds wraps within it.
        Layout.preferredWidth: parent ? parent.width - 166 : 0
        Layout.maximumWidth: Layout.preferredWidth
        spacing: 4
    }
    // A button at the trailing edge of a row, as wide as its title, cut short only when the row has
    // no room for it. A limit bound to the row's width would change while the row lays itself out,
    // and be lost: the title stayed cut at the width the row had before the window had its own,
    // which is narrower than the title where fonts come out larger (native Wayland).
    component CellButton: PushButton {
        Layout.alignment: Qt.AlignRight
        Layout.fillWidth: true
        Layout.maximumWidth: Math.ceil(implicitWidth)
    }
    // A hint under the controls of a row, at their trailing edge, wrapped within the card.
    component RowHint: Note {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
    }

    Rectangle {
        objectName: "card"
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
                    // The options share the line between them.
                    spacing: -1
                    Accessible.role: Accessible.Grouping
                    Accessible.name: window.tr.t("preferences.appearance.label")
                    Repeater {
                        // The last words of the labels' keys, one per Theme.Choice in its order.
                        model: ["system", "light", "dark"]
                        SegmentButton {
                            required property string modelData
                            required property int index
                            objectName: "theme:" + modelData
                            // Qt 6.4's qmllint takes ids of the file read from inside a delegate for
                            // unqualified names (binding delegates to their file came with Qt 6.5): they are
                            // the file's own.
                            text: window.tr.t("preferences.appearance." + modelData) // qmllint disable unqualified
                            chosen: window.preferences.theme === index // qmllint disable unqualified
                            onClicked: window.preferences.themeChosen(index) // qmllint disable unqualified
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
                    objectName: "language"
                    Layout.preferredWidth: 200
                    // One per Language.Choice, in its order.
                    model: [window.tr.t("preferences.language.system"), window.tr.t("preferences.language.pt"),
                        window.tr.t("preferences.language.en")]
                    currentIndex: window.preferences.language
                    accessibleName: window.tr.t("preferences.language.label")
                    onActivated: index => window.preferences.languageChosen(index)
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
                RowHint {
                    objectName: "updateCaption"
                    visible: window.preferences.updateCaption !== ""
                    text: window.preferences.updateCaption
                }
            }
            FormLabel {
                text: window.tr.t("preferences.cli.label")
            }
            FormCell {
                CellButton {
                    objectName: "installCli"
                    text: window.preferences.installLabel
                    enabled: !window.preferences.installing
                    onClicked: window.preferences.install()
                }
                RowHint {
                    objectName: "installHint"
                    text: window.tr.t("preferences.cli.installHint")
                }
            }
            FormLabel {
                text: window.tr.t("preferences.cli.agents")
            }
            FormCell {
                CellButton {
                    objectName: "agentsPage"
                    text: window.tr.t("preferences.cli.agents")
                    enabled: window.preferences.agentsPageAvailable
                    onClicked: window.preferences.openAgentsPage()
                }
                RowHint {
                    objectName: "agentsHint"
                    text: window.tr.t("preferences.cli.agentsHint")
                }
            }
        }
    }
}
