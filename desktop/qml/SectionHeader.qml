import QtQuick
import Ombrivale

// A collapsible section's heading: a chevron, the title and the count. A click, Return or Space asks
// the engine to fold or unfold the section; it opens or closes when the next snapshot says so.
// While folding does nothing (a search is typed) the heading shows no chevron and does nothing. A
// long title is cut short; the count stays in sight. Its focus ring shows as a card's does.
AccessibleHeading {
    id: header

    property string title
    property int count
    signal toggleRequested()

    function toggle() {
        if (foldable)
            toggleRequested()
    }

    implicitHeight: CatalogLayout.headingHeight
    // Makes the heading one that screen readers meet; the heading answers them itself.
    Accessible.role: Accessible.Button
    onActivated: toggle()
    Keys.onReturnPressed: toggle()
    Keys.onEnterPressed: toggle()
    Keys.onSpacePressed: toggle()

    Symbol {
        objectName: "chevron"
        visible: header.foldable
        y: (header.height - height) / 2
        name: "chevron.right"
        size: 11
        rotation: header.expanded ? 90 : 0
        Behavior on rotation { NumberAnimation { duration: 150 } }
    }
    Text {
        id: titleText
        objectName: "headingTitle"
        x: header.foldable ? 17 : 0
        width: Math.min(implicitWidth, header.width - x - 6 - countText.implicitWidth)
        anchors.verticalCenter: header.verticalCenter
        text: header.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Style.text
        font.pixelSize: Style.headline
        font.weight: Font.DemiBold
    }
    Text {
        id: countText
        objectName: "headingCount"
        x: titleText.x + titleText.width + 6
        anchors.verticalCenter: header.verticalCenter
        text: header.count
        color: Style.secondaryText
        font.pixelSize: Style.body
    }
    MouseArea {
        width: header.width
        height: header.height
        enabled: header.foldable
        cursorShape: Qt.PointingHandCursor
        onClicked: header.toggle()
    }
    Rectangle {
        objectName: "headingFocusRing"
        x: -3
        y: -3
        width: header.width + 6
        height: header.height + 6
        radius: 7
        color: "transparent"
        border.width: 2
        border.color: Style.focusRing
        visible: header.activeFocus && KeyboardUse.inUse
    }
}
