#include "model/reading_order.h"

#include <algorithm>
#include <vector>

namespace ombrivale::desktop {

void ReadingOrder::arrange(QQuickItem* parent) const {
    if (!parent) return;
    std::vector<QQuickItem*> shown;
    for (QQuickItem* child : parent->childItems())
        if (child->isVisible()) shown.push_back(child);
    std::ranges::stable_sort(shown, [](const QQuickItem* a, const QQuickItem* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    // Already in place costs nothing: stackAfter returns at once.
    for (std::size_t at = 1; at < shown.size(); ++at) shown[at]->stackAfter(shown[at - 1]);
}

}  // namespace ombrivale::desktop
