import QtQuick
import Ombrivale

// The sheets of the main window: the credential prompt, the connecting-as sheet and the credentials
// manager, each shown while the snapshot (or, for connecting-as, the catalog model) says so.
Item {
    id: sheets

    required property CatalogModel catalog

    CredentialPromptSheet {
        catalog: sheets.catalog
    }
    ConnectingAsSheet {
        catalog: sheets.catalog
    }
    CredentialsSheet {
        catalog: sheets.catalog
    }
}
