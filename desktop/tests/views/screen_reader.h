#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ombrivale::desktop::testing {

// What a screen reader is told of an item and what it can do with it, read through Qt's
// accessibility interface as the platform's bridge reads it.
class ScreenReader : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QString name(QObject* item) const;
    Q_INVOKABLE QString description(QObject* item) const;
    Q_INVOKABLE bool checked(QObject* item) const;
    // Whether it is told as one that does nothing now (a dimmed button), not as enabled.
    Q_INVOKABLE bool disabled(QObject* item) const;
    // The role's name, such as "Button" or "Heading".
    Q_INVOKABLE QString role(QObject* item) const;
    Q_INVOKABLE bool expandable(QObject* item) const;
    Q_INVOKABLE bool expanded(QObject* item) const;
    // The accessibles read inside the item.
    Q_INVOKABLE int children(QObject* item) const;
    // What a screen reader meets inside the item, one shown accessible after another: each one's
    // role, name and actions ({role, name, actions}).
    Q_INVOKABLE QVariantList met(QObject* item) const;
    Q_INVOKABLE QStringList actions(QObject* item) const;
    // Carries the named action out, as a screen reader's command does.
    Q_INVOKABLE void act(QObject* item, const QString& action) const;
};

}  // namespace ombrivale::desktop::testing
