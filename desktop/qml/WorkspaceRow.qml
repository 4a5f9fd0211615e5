import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// One row of the switcher: a heading, a workspace (badge, label, alias) or the no-results line.
ItemDelegate {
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
    enabled: isWorkspace
    focusPolicy: isWorkspace ? Qt.StrongFocus : Qt.NoFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    highlighted: selected
    background: Rectangle {
        visible: row.isWorkspace
        radius: 6
        color: row.selected ? Style.selection : row.hovered || row.keyboardCurrent ? Style.quaternaryFill : "transparent"

        FocusRing {
            control: row
            visible: row.keyboardCurrent
            anchors.margins: -1
        }
    }
    contentItem: Item {
        PlainLabel {
            visible: !row.isWorkspace
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: row.line
            color: Style.secondaryText
            font.pixelSize: row.heading ? Style.caption : Style.body
            font.weight: row.heading ? Font.DemiBold : Font.Normal
            wrapMode: Text.Wrap
        }
        RowLayout {
            visible: row.isWorkspace
            anchors.fill: parent
            spacing: 10
            Chip {
                text: row.chip
                size: 22
                fontSize: 9
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.label
                Accessible.ignored: true
            }
            PlainLabel {
                Layout.minimumWidth: 0
                Layout.maximumWidth: 110
                Layout.leftMargin: 6
                horizontalAlignment: Text.AlignRight
                text: row.alias
                color: Style.secondaryText
                font.pixelSize: Style.caption
                Accessible.ignored: true
            }
        }
    }
    Accessible.role: isWorkspace ? Accessible.ListItem : Accessible.StaticText
    Accessible.name: isWorkspace ? label : line
    Accessible.description: isWorkspace ? alias : ""
    Accessible.selectable: isWorkspace
    Accessible.selected: selected
    Accessible.onPressAction: row.clicked()
    onClicked: if (isWorkspace) catalog.workspaceSelected(alias)
    onActiveFocusChanged: if (activeFocus) ListView.view.currentIndex = index
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    PlainToolTip {
        text: row.tooltip
        visible: row.isWorkspace && row.hovered
    }
}
