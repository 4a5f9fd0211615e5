#pragma once

#include <map>
#include <memory>

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "interface/action.h"
#include "interface/snapshot.h"
#include "model/catalog_model.h"
#include "model/synced_text.h"
#include "presenters/text_ref.h"

namespace ombrivale::desktop {

// The view model of a sheet or window beside the main window's own: it follows the catalog model's
// snapshots, tells its view what to show, and sends the view's gestures as actions. It keeps no
// state of the catalog's; its fields' texts follow the engine as the main search field's do.
//
// A field of the view names itself (`field`): it shows `fieldText(field)` when it is made and
// whenever `fieldAdopted(field)` says the engine changed it, and reports each edit of the user
// through `fieldEdited`.
//
// Its kinds name it in full as their base (`ombrivale::desktop::SheetModel`): Qt 6.4's type
// registration tells the QML tooling of a base class only by its full name, and qmllint would not
// take a kind where a view asks for a sheet model.
class SheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a sheet's view model is one of its kinds")
    Q_PROPERTY(ombrivale::desktop::CatalogModel* catalog READ catalog WRITE set_catalog NOTIFY catalogChanged)

public:
    explicit SheetModel(QObject* parent = nullptr) : QObject(parent) {}

    CatalogModel* catalog() const { return catalog_; }
    void set_catalog(CatalogModel* catalog);

    Q_INVOKABLE QString fieldText(const QString& field) const;
    Q_INVOKABLE void fieldEdited(const QString& field, const QString& text);

signals:
    void catalogChanged();
    // Anything the view shows may have changed.
    void changed();
    void fieldAdopted(const QString& field);

protected:
    // The latest snapshot, or none.
    const interface::Snapshot* snapshot() const { return catalog_ ? catalog_->current() : nullptr; }
    i18n::Language language() const { return snapshot() ? snapshot()->language : i18n::Language::System; }
    QString translated(const TextRef& text) const;
    void dispatch(interface::Action action);

    void add_field(const QString& name, std::unique_ptr<SyncedText> field);

    // The catalog model was given; for what else of it a sheet follows.
    virtual void attached(CatalogModel&) {}

private slots:
    void follow();

private:
    QPointer<CatalogModel> catalog_;
    std::map<QString, std::unique_ptr<SyncedText>> fields_;
};

}  // namespace ombrivale::desktop
