#include "model/accessible_card.h"

#include <mutex>

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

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

class CardAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit CardAccessible(AccessibleCard* card) : QAccessibleObject(card) {}

    QWindow* window() const override { return card().window(); }

    // The nearest ancestor that screen readers see: the one that lists the card among its children.
    QAccessibleInterface* parent() const override {
        QQuickWindow* window = card().window();
        for (QQuickItem* up = card().parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem()) break;
            if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(up)) return found;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }
    // What is drawn inside is read as part of the card.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return card().spoken_name();
        if (kind == QAccessible::Description) return card().spoken_description();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QAccessible::State state() const override {
        const AccessibleCard& item = card();
        QAccessible::State state;
        state.invisible = !item.window() || !item.window()->isVisible() || !item.isVisible() ||
                          qFuzzyIsNull(item.opacity());
        state.offscreen = !state.invisible && !within_clips(item);
        state.focusable = item.activeFocusOnTab();
        state.focused = item.hasActiveFocus();
        state.checkable = true;
        state.checked = item.starred();
        return state;
    }

    QRect rect() const override {
        if (state().invisible) return {};
        const AccessibleCard& item = card();
        const QRectF scene = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
        return {item.window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names{pressAction()};
        if (card().activeFocusOnTab()) names.append(setFocusAction());
        if (!card().favorite_action().isEmpty()) names.append(card().favorite_action());
        return names;
    }
    QString localizedActionDescription(const QString& name) const override {
        return name == card().favorite_action() ? name : QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        AccessibleCard& item = card();
        if (name == pressAction())
            emit item.activated();
        else if (name == setFocusAction())
            item.forceActiveFocus(Qt::OtherFocusReason);
        else if (!name.isEmpty() && name == item.favorite_action())
            emit item.favoriteRequested();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AccessibleCard& card() const { return *static_cast<AccessibleCard*>(object()); }
};

// Asked for each class of an object, most derived first, before Qt Quick's own factory answers for
// QQuickItem.
QAccessibleInterface* card_accessible(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(AccessibleCard::staticMetaObject.className())) return nullptr;
    return new CardAccessible(static_cast<AccessibleCard*>(object));
}

// Tells the screen reader what changed on a card it may be reading.
void tell(AccessibleCard* card, QAccessible::Event event) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent change(card, event);
    QAccessible::updateAccessibility(&change);
}

}  // namespace

AccessibleCard::AccessibleCard(QQuickItem* parent) : QQuickItem(parent) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&card_accessible); });
}

void AccessibleCard::set_spoken_name(const QString& name) {
    if (name == spoken_name_) return;
    spoken_name_ = name;
    emit spokenNameChanged();
    tell(this, QAccessible::NameChanged);
}

void AccessibleCard::set_spoken_description(const QString& description) {
    if (description == spoken_description_) return;
    spoken_description_ = description;
    emit spokenDescriptionChanged();
    tell(this, QAccessible::DescriptionChanged);
}

void AccessibleCard::set_starred(bool starred) {
    if (starred == starred_) return;
    starred_ = starred;
    emit starredChanged();
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent change(this, changed);
    QAccessible::updateAccessibility(&change);
}

void AccessibleCard::set_favorite_action(const QString& label) {
    if (label == favorite_action_) return;
    favorite_action_ = label;
    emit favoriteActionChanged();
    tell(this, QAccessible::ActionChanged);
}

}  // namespace ombrivale::desktop
