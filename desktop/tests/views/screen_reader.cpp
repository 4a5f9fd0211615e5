#include "views/screen_reader.h"

#include <QAccessible>
#include <QMetaEnum>

namespace ombrivale::desktop::testing {

namespace {

QAccessibleInterface& accessible(QObject* item) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(item);
    if (!found) qFatal("no accessible for %s", item ? item->metaObject()->className() : "nothing");
    return *found;
}

QString role_name(const QAccessibleInterface& accessible) {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(accessible.role()));
}

QStringList action_names(QAccessibleInterface& accessible) {
    QAccessibleActionInterface* actions = accessible.actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

}  // namespace

QString ScreenReader::name(QObject* item) const { return accessible(item).text(QAccessible::Name); }

QString ScreenReader::description(QObject* item) const { return accessible(item).text(QAccessible::Description); }

bool ScreenReader::checked(QObject* item) const { return accessible(item).state().checked; }

bool ScreenReader::disabled(QObject* item) const { return accessible(item).state().disabled; }

QString ScreenReader::role(QObject* item) const { return role_name(accessible(item)); }

bool ScreenReader::expandable(QObject* item) const { return accessible(item).state().expandable; }

bool ScreenReader::expanded(QObject* item) const { return accessible(item).state().expanded; }

int ScreenReader::children(QObject* item) const { return accessible(item).childCount(); }

QVariantList ScreenReader::met(QObject* item) const {
    QAccessibleInterface& inside = accessible(item);
    QVariantList met;
    for (int index = 0; index < inside.childCount(); ++index) {
        QAccessibleInterface* child = inside.child(index);
        if (!child || child->state().invisible) continue;
        met.push_back(QVariantMap{{QStringLiteral("role"), role_name(*child)},
                                  {QStringLiteral("name"), child->text(QAccessible::Name)},
                                  {QStringLiteral("actions"), action_names(*child)}});
    }
    return met;
}

QStringList ScreenReader::actions(QObject* item) const { return action_names(accessible(item)); }

void ScreenReader::act(QObject* item, const QString& action) const {
    if (QAccessibleActionInterface* actions = accessible(item).actionInterface()) actions->doAction(action);
}

}  // namespace ombrivale::desktop::testing
