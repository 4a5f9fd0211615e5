#pragma once

#include "model/sheet_model.h"

namespace ombrivale::desktop {

// The connecting-as sheet: open while the window shows a connecting-as record (the catalog model
// shows it after a short delay), that is while the launch is pending.
class ConnectingAsModel : public ombrivale::desktop::SheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ConnectingAs)
    Q_PROPERTY(bool open READ open NOTIFY changed)
    // "Conectando como DOMAIN\\user".
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    using SheetModel::SheetModel;

    bool open() const { return shown().has_value(); }
    QString message() const;

    Q_INVOKABLE void useOtherCredential();

protected:
    void attached(CatalogModel& catalog) override;

private:
    std::optional<interface::ConnectingAs> shown() const;
};

}  // namespace ombrivale::desktop
