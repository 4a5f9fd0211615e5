#pragma once

#include "model/sheet_model.h"
#include "presenters/connecting_as_sheet.h"

namespace ombrivale::desktop {

// The connecting-as sheet: open while the window shows a connecting-as record (the catalog model
// shows it after a short delay) and the user has not put it away with Escape.
class ConnectingAsModel : public SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ConnectingAs)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    // "Conectando como DOMAIN\\user".
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    using SheetModel::SheetModel;

    bool open() const;
    QString message() const;

    // Escape: the sheet goes until the record changes.
    Q_INVOKABLE void hide();
    Q_INVOKABLE void useOtherCredential();

protected:
    void attached(CatalogModel& catalog) override;

private:
    std::optional<interface::ConnectingAs> shown() const;

    ConnectingAsSheet sheet_;
};

}  // namespace ombrivale::desktop
