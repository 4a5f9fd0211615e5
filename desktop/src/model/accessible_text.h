#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace ombrivale::desktop {

// One change of a text: at `position`, `removed` went and `inserted` came.
struct TextChange {
    qsizetype position = 0;
    QString removed;
    QString inserted;

    bool operator==(const TextChange&) const = default;
};

// The one span by which `after` differs from `before`: what the two share at either end stays
// out, and a character written as two halves (a surrogate pair) is never cut in two.
TextChange text_change(const QString& before, const QString& after);

// Tells screen readers what was typed into or deleted from a field, which Qt Quick 6.4's fields
// never tell (they tell only where the caret moved): without it a screen reader cannot echo a
// deleted character, nor a braille display follow the text. `shown` is the text the field shows, so
// a password field tells one mask per character and never the password.
class AccessibleText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* field READ field WRITE set_field NOTIFY fieldChanged)
    Q_PROPERTY(QString shown READ shown WRITE set_shown NOTIFY shownChanged)

public:
    using QObject::QObject;

    QQuickItem* field() const { return field_; }
    void set_field(QQuickItem* field);
    const QString& shown() const { return shown_; }
    void set_shown(const QString& shown);

signals:
    void fieldChanged();
    void shownChanged();

private:
    QPointer<QQuickItem> field_;
    QString shown_;
};

}  // namespace ombrivale::desktop
