#pragma once

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>

namespace ombrivale::desktop {

// What an item that answers the accessibility bridge itself (an access card, a section's heading)
// answers as any item does: where it sits in the tree and on the screen, whether it shows, takes
// and holds the keyboard, and the action that gives it the keyboard. Qt Quick's own accessible
// items offer no action or state named by the application, hence items of our own.
class ItemAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit ItemAccessible(QQuickItem* item) : QAccessibleObject(item) {}

    QWindow* window() const override;
    // The nearest ancestor that screen readers see: the one that lists the item among its children.
    QAccessibleInterface* parent() const override;
    // What is drawn inside is read as part of the item.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::State state() const override;
    QRect rect() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QQuickItem& item() const { return *static_cast<QQuickItem*>(object()); }
};

// What the item's `Accessible` properties in QML hold: the attached object Qt Quick keeps beside
// the item, as its child; none until someone set one or the accessibility turned on.
QObject* accessible_properties(const QQuickItem& item);

// Tells a screen reader that may be reading the item what changed on it; the states that Qt's bridge
// leaves out it tells directly (atspi_events.h).
void tell_accessibility(QQuickItem* item, QAccessible::Event event);
void tell_state_change(QQuickItem* item, QAccessible::State changed);

}  // namespace ombrivale::desktop
