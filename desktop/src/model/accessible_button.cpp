#include "model/accessible_button.h"

#include <mutex>

#include "model/accessible_item.h"

namespace ombrivale::desktop {

namespace {

class ButtonAccessible : public ItemAccessible {
public:
    // Tells those who listen each time the button comes to work or stops, which Qt Quick tells no one.
    explicit ButtonAccessible(QQuickItem* button)
        : ItemAccessible(button),
          enablement_(QObject::connect(button, &QQuickItem::enabledChanged, [this] { tell_enablement(); })) {}
    ~ButtonAccessible() override { QObject::disconnect(enablement_); }
    ButtonAccessible(const ButtonAccessible&) = delete;
    ButtonAccessible& operator=(const ButtonAccessible&) = delete;

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return said("name").toString();
        if (kind == QAccessible::Description) return said("description").toString();
        return {};
    }
    // What the button says it is (the view switch's options are radio buttons), and whether it is
    // checked, from the button itself: Qt Quick 6.4's buttons write their own role, check and
    // checkable into `Accessible` as the accessibility turns on, over what the view said there.
    QAccessible::Role role() const override {
        const auto role = QAccessible::Role(item().property("spokenRole").toInt());
        return role == QAccessible::NoRole ? QAccessible::Button : role;
    }

    QAccessible::State state() const override {
        QAccessible::State state = ItemAccessible::state();
        state.disabled = !item().isEnabled();
        state.focusable = state.focusable && !state.disabled;
        state.checkable = item().property("checkable").toBool();
        state.checked = item().property("checked").toBool();
        state.pressed = said("pressed").toBool();
        return state;
    }

    QStringList actionNames() const override {
        if (!item().isEnabled()) return {};
        QStringList names = ItemAccessible::actionNames();
        names.prepend(pressAction());
        return names;
    }
    // Pressed as the button's `Accessible.onPressAction` says.
    void doAction(const QString& name) override {
        if (!item().isEnabled()) return;
        if (name != pressAction())
            ItemAccessible::doAction(name);
        else if (QObject* properties = accessible_properties(item()))
            QMetaObject::invokeMethod(properties, "pressAction");
    }

private:
    QVariant said(const char* property) const {
        const QObject* properties = accessible_properties(item());
        return properties ? properties->property(property) : QVariant();
    }

    // Qt keeps an accessible for each class the item was built as, the QML types it derives from
    // included: only the one a screen reader is handed now tells.
    void tell_enablement() {
        if (QAccessible::queryAccessibleInterface(&item()) != this) return;
        QAccessible::State changed;
        changed.disabled = true;
        tell_state_change(&item(), changed);
    }

    QMetaObject::Connection enablement_;
};

// Asked for each class of an object, most derived first, before Qt Quick's own factory answers for
// QQuickItem. A type declared in QML has a class of its own named after it ("KeyButton_QMLTYPE_7"),
// which every type built on it derives from.
QAccessibleInterface* button_accessible(const QString& class_name, QObject* object) {
    if (!class_name.startsWith(QLatin1String("KeyButton_QML"))) return nullptr;
    auto* button = qobject_cast<QQuickItem*>(object);
    return button ? new ButtonAccessible(button) : nullptr;
}

}  // namespace

void install_button_accessibles() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&button_accessible); });
}

}  // namespace ombrivale::desktop
