import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// One row of the switcher: a heading, a workspace (badge, label, alias), the no-results line, or
// the gap above a search's results. Each is built as what it is, so screen readers meet a heading
// as a heading, with nothing to press, a workspace as an item of the list, and the gap not at all.
FocusScope {
    id: row

    // A WorkspaceRowsModel.RowKind.
    required property int kind
    required property string line
    required property string alias
    required property string label
    required property string chip
    required property string tooltip
    required property bool selected
    required property int index
    property CatalogModel catalog

    readonly property bool isWorkspace: kind === WorkspaceRowsModel.Workspace
    readonly property bool heading: kind === WorkspaceRowsModel.Heading
    // The row the arrow keys stand on, or the one Tab reached.
    readonly property bool keyboardCurrent: isWorkspace && ListView.isCurrentItem && ListView.view.activeFocus

    objectName: isWorkspace ? "workspace:" + alias : heading ? "heading" : "noResults"
    height: heading ? (line === "" ? 4 : 26) : isWorkspace ? 34 : 32
    onActiveFocusChanged: if (activeFocus) ListView.view.currentIndex = index

    Loader {
        objectName: "rowContent"
        anchors.fill: parent
        focus: true
        sourceComponent: row.isWorkspace ? workspace : row.line !== "" ? text : null
    }

    // Qt 6.4's qmllint takes ids of the file read from inside a component for unqualified names
    // (binding components to their file came with Qt 6.5): they are the file's own.
    Component {
        id: text
        PlainLabel {
            leftPadding: 8
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            text: row.line // qmllint disable unqualified
            color: Style.secondaryText
            font.pixelSize: row.heading ? Style.caption : Style.body // qmllint disable unqualified
            font.weight: row.heading ? Font.DemiBold : Font.Normal // qmllint disable unqualified
            wrapMode: Text.Wrap
            Accessible.role: row.heading ? Accessible.Heading : Accessible.StaticText // qmllint disable unqualified
        }
    }
    Component {
        id: workspace
        ItemDelegate {
            id: choice

            readonly property bool keyboardCurrent: row.keyboardCurrent // qmllint disable unqualified

            focus: true
            focusPolicy: Qt.StrongFocus
            leftPadding: 8
            rightPadding: 8
            topPadding: 0
            bottomPadding: 0
            highlighted: row.selected // qmllint disable unqualified
            background: Rectangle {
                radius: 6
                color: choice.highlighted ? Style.selection
                     : choice.hovered || choice.keyboardCurrent ? Style.quaternaryFill : "transparent"

                FocusRing {
                    control: choice
                    visible: choice.keyboardCurrent
                    anchors.margins: -1
                }
            }
            contentItem: RowLayout {
                spacing: 10
                Chip {
                    text: row.chip // qmllint disable unqualified
                    size: 22
                    fontSize: 9
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: row.label // qmllint disable unqualified
                    Accessible.ignored: true
                }
                PlainLabel {
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: 110
                    Layout.leftMargin: 6
                    horizontalAlignment: Text.AlignRight
                    text: row.alias // qmllint disable unqualified
                    color: Style.secondaryText
                    font.pixelSize: Style.caption
                    Accessible.ignored: true
                }
            }
            Accessible.role: Accessible.ListItem
            Accessible.name: row.label // qmllint disable unqualified
            Accessible.description: row.alias // qmllint disable unqualified
            Accessible.selectable: true
            Accessible.selected: row.selected // qmllint disable unqualified
            Accessible.onPressAction: choice.clicked()
            onClicked: {
                const main = choice.Window.window as Main
                main.handKeyboardOnAfterPanel("search")
                row.catalog.workspaceSelected(row.alias) // qmllint disable unqualified
            }
            Keys.onReturnPressed: choice.clicked()
            Keys.onEnterPressed: choice.clicked()

            PlainToolTip {
                text: row.tooltip // qmllint disable unqualified
                visible: choice.hovered
            }
        }
    }
}
