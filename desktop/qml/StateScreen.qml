import QtQuick
import Ombrivale
import QtQuick.Controls
import QtQuick.Layouts

// A centred full-window state: a symbol or a progress indicator, a title, a description, the
// engine's notice and one button (filled, and answering Return, when prominent). A description that
// holds an address to copy (the sign-in page's, when the browser does not open) is a stop of the
// Tab key, whose text the keys select and copy, and has a copy button beside it.
Item {
    id: state

    required property CatalogModel catalog
    property screenRecord screen
    signal activated()

    // The button shows it holds the keyboard to a user of the keys (FocusRing).
    function takeKeyboard() {
        if (button.visible)
            button.forceActiveFocus(Qt.OtherFocusReason)
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        spacing: 12

        BusyIndicator {
            objectName: "stateProgress"
            visible: state.screen.progress
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Accessible.ignored: true
        }
        Symbol {
            objectName: "stateSymbol"
            visible: !state.screen.progress && state.screen.symbol !== ""
            Layout.alignment: Qt.AlignHCenter
            name: state.screen.symbol
            size: 40
        }
        PlainLabel {
            objectName: "stateTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: state.screen.title
            font.pixelSize: Style.title2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        RowLayout {
            visible: state.screen.description !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420 + (copyAddress.visible ? copyAddress.implicitWidth + spacing : 0)
            Layout.fillWidth: true
            spacing: 6
            SelectableText {
                id: description
                objectName: "stateDescription"
                Layout.fillWidth: true
                text: state.screen.description
                activeFocusOnTab: copyAddress.visible
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignHCenter
                color: Style.secondaryText
                selectionColor: Style.accentFill
                selectedTextColor: Style.accentFillText
                font.pixelSize: Style.body
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            CopyButton {
                id: copyAddress
                objectName: "copyAddress"
                visible: state.screen.address !== ""
                Layout.alignment: Qt.AlignTop
                catalog: state.catalog
                value: state.screen.address
                label: state.catalog.tr.t("catalog.states.loggingIn.copy")
                copiedMessage: state.catalog.tr.t("catalog.linkCopied")
            }
        }
        PlainLabel {
            objectName: "stateNotice"
            visible: state.screen.notice !== ""
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: state.screen.notice
            color: Style.secondaryText
            font.pixelSize: Style.callout
            wrapMode: Text.Wrap
        }
        PushButton {
            id: button
            objectName: "stateButton"
            visible: state.screen.button !== ""
            Layout.alignment: Qt.AlignHCenter
            text: state.screen.button
            highlighted: state.screen.prominent
            font.pixelSize: 15
            leftPadding: 22
            rightPadding: 22
            topPadding: 8
            bottomPadding: 8
            // The button takes the keyboard as the screen shows: a screen reader hears what the screen
            // is about with it.
            Accessible.description: state.screen.title
            onClicked: state.activated()
        }
    }
    // The default button of the window.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: state.visible && state.screen.prominent && state.screen.button !== ""
        onActivated: state.activated()
    }
}
