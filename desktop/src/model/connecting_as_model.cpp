/*
 * Shows the catalog's connecting-as record as a sheet: it refreshes when the attached catalog
 * changes that record, reads the record through the catalog, and asks for another credential for
 * the record's access.
 */
#include "model/connecting_as_model.h"

#include "model/records.h"
#include "text/shown.h"

namespace ombrivale::desktop {

void ConnectingAsModel::attached(CatalogModel& catalog) {
    connect(&catalog, &CatalogModel::connectingAsShownChanged, this, &SheetModel::changed);
}

std::optional<interface::ConnectingAs> ConnectingAsModel::shown() const {
    // Without an attached catalog the sheet is closed and its message empty.
    return catalog() ? catalog()->connecting_as() : std::nullopt;
}

QString ConnectingAsModel::message() const {
    const auto record = shown();
    if (!record) return {};
    return translated({"dialogs.credential.connectingAs", {{"identity", text::isolated(record->identity)}}});
}

void ConnectingAsModel::useOtherCredential() {
    if (const auto record = shown()) dispatch(interface::Action::useOtherCredentialRequested{.id = record->accessId});
}

}  // namespace ombrivale::desktop
