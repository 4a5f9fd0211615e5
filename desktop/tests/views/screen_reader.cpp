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

}  // namespace

QString ScreenReader::name(QObject* item) const { return accessible(item).text(QAccessible::Name); }

QString ScreenReader::description(QObject* item) const { return accessible(item).text(QAccessible::Description); }

bool ScreenReader::checked(QObject* item) const { return accessible(item).state().checked; }

bool ScreenReader::disabled(QObject* item) const { return accessible(item).state().disabled; }

QString ScreenReader::role(QObject* item) const {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(accessible(item).role()));
}

bool ScreenReader::expandable(QObject* item) const { return accessible(item).state().expandable; }

bool ScreenReader::expanded(QObject* item) const { return accessible(item).state().expanded; }

int ScreenReader::children(QObject* item) const { return accessible(item).childCount(); }

QStringList ScreenReader::actions(QObject* item) const {
    QAccessibleActionInterface* actions = accessible(item).actionInterface();
    return actions ? actions->actionNames() : QStringList();
}

void ScreenReader::act(QObject* item, const QString& action) const {
    if (QAccessibleActionInterface* actions = accessible(item).actionInterface()) actions->doAction(action);
}

}  // namespace ombrivale::desktop::testing
