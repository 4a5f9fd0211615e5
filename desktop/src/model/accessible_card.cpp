#include "model/accessible_card.h"

#include <mutex>

#include "model/accessible_item.h"

namespace ombrivale::desktop {

namespace {

class CardAccessible : public ItemAccessible {
public:
    explicit CardAccessible(AccessibleCard* card) : ItemAccessible(card) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return card().spoken_name();
        if (kind == QAccessible::Description) return card().spoken_description();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }

    QAccessible::State state() const override {
        QAccessible::State state = ItemAccessible::state();
        state.checkable = true;
        state.checked = card().starred();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = ItemAccessible::actionNames();
        names.prepend(pressAction());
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
        else if (!name.isEmpty() && name == item.favorite_action())
            emit item.favoriteRequested();
        else
            ItemAccessible::doAction(name);
    }

private:
    AccessibleCard& card() const { return static_cast<AccessibleCard&>(item()); }
};

// Asked for each class of an object, most derived first, before Qt Quick's own factory answers for
// QQuickItem.
QAccessibleInterface* card_accessible(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(AccessibleCard::staticMetaObject.className())) return nullptr;
    return new CardAccessible(static_cast<AccessibleCard*>(object));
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
    tell_accessibility(this, QAccessible::NameChanged);
}

void AccessibleCard::set_spoken_description(const QString& description) {
    if (description == spoken_description_) return;
    spoken_description_ = description;
    emit spokenDescriptionChanged();
    tell_accessibility(this, QAccessible::DescriptionChanged);
}

void AccessibleCard::set_starred(bool starred) {
    if (starred == starred_) return;
    starred_ = starred;
    emit starredChanged();
    QAccessible::State changed;
    changed.checked = true;
    tell_state_change(this, changed);
}

void AccessibleCard::set_favorite_action(const QString& label) {
    if (label == favorite_action_) return;
    favorite_action_ = label;
    emit favoriteActionChanged();
    tell_accessibility(this, QAccessible::ActionChanged);
}

}  // namespace ombrivale::desktop
