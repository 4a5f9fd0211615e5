/*
 * Puts the shown children of QML items back in drawn order, in batches: arrangeSoon queues each
 * parent once and posts a single queued call, which drains the queue and reorders each parent that
 * still exists.
 */
#include "model/reading_order.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ombrivale::desktop {

void ReadingOrder::arrangeSoon(QQuickItem* parent) {
    if (!parent || std::ranges::find(pending_, QPointer<QQuickItem>(parent)) != pending_.end()) return;
    pending_.emplace_back(parent);
    // Only the first parent queued posts the call; later ones wait for that same call.
    if (pending_.size() == 1) QMetaObject::invokeMethod(this, &ReadingOrder::arrange_pending, Qt::QueuedConnection);
}

void ReadingOrder::arrange_pending() {
    // The queue is emptied before arranging starts, so a request made meanwhile posts a fresh
    // call.
    for (const QPointer<QQuickItem>& parent : std::exchange(pending_, {}))
        if (parent) arrange(parent);
}

void ReadingOrder::arrange(QQuickItem* parent) {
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
