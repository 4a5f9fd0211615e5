/*
 * Connects a sheet's view model to a catalog model: each snapshot change runs follow, which lets
 * every registered field adopt the engine's text and then tells the view anything may have
 * changed.
 */
#include "model/sheet_model.h"

#include "model/records.h"

namespace ombrivale::desktop {

void SheetModel::set_catalog(CatalogModel* catalog) {
    if (catalog_ == catalog) return;
    // Snapshots of a replaced catalog no longer reach this sheet.
    if (catalog_) disconnect(catalog_, nullptr, this, nullptr);
    catalog_ = catalog;
    if (catalog_) {
        connect(catalog_, &CatalogModel::snapshotChanged, this, &SheetModel::follow);
        attached(*catalog_);
    }
    emit catalogChanged();
    // Runs even for a null catalog, so the fields clear against no snapshot.
    follow();
}

QString SheetModel::fieldText(const QString& field) const {
    const auto found = fields_.find(field);
    return found == fields_.end() ? QString() : found->second->shown();
}

void SheetModel::fieldEdited(const QString& field, const QString& text) {
    const auto found = fields_.find(field);
    if (found != fields_.end()) dispatch(found->second->edited(text));
}

QString SheetModel::translated(const TextRef& text) const { return qt_text(translate(language(), text)); }

void SheetModel::dispatch(interface::Action action) {
    if (catalog_) catalog_->dispatch(std::move(action));
}

void SheetModel::add_field(const QString& name, std::unique_ptr<SyncedText> field) {
    // A second field under the same name replaces the first.
    fields_.insert_or_assign(name, std::move(field));
}

void SheetModel::follow() {
    const interface::Snapshot* current = snapshot();
    for (const auto& [name, field] : fields_)
        if (field->follow(current)) emit fieldAdopted(name);
    emit changed();
}

}  // namespace ombrivale::desktop
