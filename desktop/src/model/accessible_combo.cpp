#include "model/accessible_combo.h"

#include <QAccessible>

#include "model/atspi_events.h"

namespace ombrivale::desktop {

void AccessibleCombo::set_combo(QQuickItem* combo) {
    if (combo == combo_) return;
    combo_ = combo;
    emit comboChanged();
}

void AccessibleCombo::set_value(const QString& value) {
    if (value == value_) return;
    value_ = value;
    emit valueChanged();
    if (!combo_ || !QAccessible::isActive()) return;
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo_))
        tell_description_directly(*accessible, value);
}

void AccessibleCombo::set_open(bool open) {
    if (open == open_) return;
    open_ = open;
    emit openChanged();
    if (open || !combo_ || !combo_->hasActiveFocus() || !QAccessible::isActive()) return;
    QAccessibleEvent back(combo_, QAccessible::Focus);
    QAccessible::updateAccessibility(&back);
}

}  // namespace ombrivale::desktop
