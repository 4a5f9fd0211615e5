#include "model/accessible_item.h"

#include <QQuickWindow>

#include "model/atspi_events.h"

namespace ombrivale::desktop {

namespace {

// Whether any of the item lies inside every ancestor that clips it and inside the window: a card
// scrolled out of the list is not on screen, though it is still visible.
bool within_clips(const QQuickItem& item) {
    QRectF shown = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    for (const QQuickItem* up = item.parentItem(); up; up = up->parentItem())
        if (up->clip()) shown &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    shown &= QRectF(QPointF(0, 0), item.window()->size());
    return !shown.isEmpty();
}

}  // namespace

QWindow* ItemAccessible::window() const { return item().window(); }

QAccessibleInterface* ItemAccessible::parent() const {
    QQuickWindow* window = item().window();
    for (QQuickItem* up = item().parentItem(); up; up = up->parentItem()) {
        if (window && up == window->contentItem()) break;
        if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(up)) return found;
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QAccessible::State ItemAccessible::state() const {
    const QQuickItem& shown = item();
    QAccessible::State state;
    state.invisible = !shown.window() || !shown.window()->isVisible() || !shown.isVisible() ||
                      qFuzzyIsNull(shown.opacity());
    state.offscreen = !state.invisible && !within_clips(shown);
    state.focusable = !state.invisible;
    state.focused = shown.hasActiveFocus();
    return state;
}

QRect ItemAccessible::rect() const {
    if (state().invisible) return {};
    const QQuickItem& shown = item();
    const QRectF scene = shown.mapRectToScene(QRectF(0, 0, shown.width(), shown.height()));
    return {shown.window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
}

void* ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList ItemAccessible::actionNames() const {
    return state().invisible ? QStringList() : QStringList{setFocusAction()};
}

void ItemAccessible::doAction(const QString& name) {
    if (name == setFocusAction()) item().forceActiveFocus(Qt::OtherFocusReason);
}

QObject* accessible_properties(const QQuickItem& item) {
    for (QObject* child : item.children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) return child;
    return nullptr;
}

void tell_accessibility(QQuickItem* item, QAccessible::Event event) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent change(item, event);
    QAccessible::updateAccessibility(&change);
}

void tell_state_change(QQuickItem* item, QAccessible::State changed) {
    if (!QAccessible::isActive()) return;
    QAccessibleStateChangeEvent change(item, changed);
    QAccessible::updateAccessibility(&change);
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item))
        tell_states_the_bridge_drops(*accessible, changed);
}

}  // namespace ombrivale::desktop
