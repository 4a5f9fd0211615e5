import QtQuick
import Ombrivale

// The sheets of the main window: the credential prompt, the connecting-as sheet and the credentials
// manager, each shown while the snapshot (or, for connecting-as, the catalog model) says so; and
// above the manager the sheets it presents.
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
        id: manager
        catalog: sheets.catalog
        covered: changePassword.shown || newKey.shown || removeConfirm.shown
    }
    // Above the manager, also when both open with one snapshot.
    ChangePasswordSheet {
        id: changePassword
        z: 1
        catalog: sheets.catalog
    }
    NewKeySheet {
        id: newKey
        z: 1
        catalog: sheets.catalog
    }
    RemoveConfirmSheet {
        id: removeConfirm
        z: 1
        catalog: sheets.catalog
        manager: manager.model
    }
}
