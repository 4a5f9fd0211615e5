import QtQuick
import Ombrivale

// Copies a text to the clipboard (cleared first) and shows a check mark for a moment, which a
// screen reader hears as `copiedMessage`.
SymbolButton {
    id: button

    required property CatalogModel catalog
    property string value
    property string copiedMessage

    symbol: copyState.copied ? "checkmark" : "doc.on.doc"
    symbolSize: 14
    onClicked: {
        catalog.copyText(value)
        copyState.markCopied()
        const main = button.Window.window as Main
        main.announce(copiedMessage)
    }

    CopyState {
        id: copyState
    }
}
