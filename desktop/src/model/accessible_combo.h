#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

namespace ombrivale::desktop {

// What a screen reader hears of a pop-up picker (PlainComboBox.qml) that Qt Quick 6.4 leaves
// untold: the value it now shows, as the arrow keys change it on the closed picker (its
// description, told with its text); and the picker again, showing its value, once its list closes
// with the picker holding the keyboard. The open list's rows tell which one is current themselves.
class AccessibleCombo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* combo READ combo WRITE set_combo NOTIFY comboChanged)
    Q_PROPERTY(QString value READ value WRITE set_value NOTIFY valueChanged)
    Q_PROPERTY(bool open READ open WRITE set_open NOTIFY openChanged)

public:
    using QObject::QObject;

    QQuickItem* combo() const { return combo_; }
    void set_combo(QQuickItem* combo);
    const QString& value() const { return value_; }
    void set_value(const QString& value);
    bool open() const { return open_; }
    void set_open(bool open);

signals:
    void comboChanged();
    void valueChanged();
    void openChanged();

private:
    QPointer<QQuickItem> combo_;
    QString value_;
    bool open_ = false;
};

}  // namespace ombrivale::desktop
