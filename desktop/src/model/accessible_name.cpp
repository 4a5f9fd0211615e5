/*
 * Sets a screen-reader name on an item's accessible properties object; a null item, or no such
 * object, changes nothing.
 */
#include "model/accessible_name.h"

#include "model/accessible_item.h"

namespace ombrivale::desktop {

void AccessibleName::give(QQuickItem* item, const QString& name) const {
    if (!item) return;
    if (QObject* properties = accessible_properties(*item)) properties->setProperty("name", name);
}

}  // namespace ombrivale::desktop
