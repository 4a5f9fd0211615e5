#include "model/accessible_heading.h"

#include <mutex>

#include "model/accessible_item.h"

namespace ombrivale::desktop {

namespace {

class HeadingAccessible : public ItemAccessible {
public:
    explicit HeadingAccessible(AccessibleHeading* heading) : ItemAccessible(heading) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? heading().spoken_name() : QString();
    }
    QAccessible::Role role() const override {
        return heading().foldable() ? QAccessible::Button : QAccessible::Heading;
    }

    QAccessible::State state() const override {
        QAccessible::State state = ItemAccessible::state();
        state.expandable = heading().foldable();
        state.expanded = heading().foldable() && heading().expanded();
        state.collapsed = heading().foldable() && !heading().expanded();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = ItemAccessible::actionNames();
        if (heading().foldable()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && heading().foldable())
            emit heading().activated();
        else
            ItemAccessible::doAction(name);
    }

private:
    AccessibleHeading& heading() const { return static_cast<AccessibleHeading&>(item()); }
};

QAccessibleInterface* heading_accessible(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(AccessibleHeading::staticMetaObject.className())) return nullptr;
    return new HeadingAccessible(static_cast<AccessibleHeading*>(object));
}

}  // namespace

AccessibleHeading::AccessibleHeading(QQuickItem* parent) : QQuickItem(parent) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&heading_accessible); });
}

void AccessibleHeading::set_spoken_name(const QString& name) {
    if (name == spoken_name_) return;
    spoken_name_ = name;
    emit spokenNameChanged();
    tell_accessibility(this, QAccessible::NameChanged);
}

void AccessibleHeading::set_foldable(bool foldable) {
    if (foldable == foldable_) return;
    foldable_ = foldable;
    emit foldableChanged();
    QAccessible::State changed;
    changed.expandable = true;
    tell_state_change(this, changed);
    tell_accessibility(this, QAccessible::ActionChanged);
}

void AccessibleHeading::set_expanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    emit expandedChanged();
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    tell_state_change(this, changed);
}

}  // namespace ombrivale::desktop
