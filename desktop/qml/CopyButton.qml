import QtQuick
import Ombrivale

// Copies a text to the clipboard (cleared first) and shows a check mark for a moment.
SymbolButton {
    id: button

    required property CatalogModel catalog
    property string value

    symbol: copyState.copied ? "checkmark" : "doc.on.doc"
    symbolSize: 14
    onClicked: {
        catalog.copyText(value)
        copyState.markCopied()
    }

    CopyState {
        id: copyState
    }
}
