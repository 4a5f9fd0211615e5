import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A modal sheet of the main window, shown exactly while `shown` (the snapshot's word) holds. Escape
// is the user's dismissal: the sheet steps aside at once and reports it, and the engine's next
// snapshot decides whether it stays closed. A close that a snapshot caused reports nothing. Return
// presses the default button, when it is enabled.
Dialog {
    id: sheet

    property bool shown: false
    property string accessibleName
    property Item defaultButton: null
    default property alias content: column.data
    // The user pressed Escape.
    signal dismissed()

    function pressDefault() {
        if (defaultButton && defaultButton.visible && defaultButton.enabled)
            defaultButton.clicked()
    }

    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    modal: true
    focus: true
    visible: shown
    closePolicy: Popup.CloseOnEscape
    padding: 20
    spacing: 12
    header: null
    footer: null
    onAboutToHide: {
        if (shown)
            dismissed()
    }

    Overlay.modal: Rectangle {
        color: Style.dark ? Qt.rgba(0, 0, 0, 0.45) : Qt.rgba(0, 0, 0, 0.22)
    }
    background: Rectangle {
        color: Style.surface
        radius: 10
        border.color: Style.separator
    }
    contentItem: ColumnLayout {
        id: column
        spacing: sheet.spacing
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.accessibleName
        Keys.onReturnPressed: sheet.pressDefault()
        Keys.onEnterPressed: sheet.pressDefault()
    }
}
