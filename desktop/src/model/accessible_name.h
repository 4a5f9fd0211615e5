#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QQuickItem>
#include <QString>

namespace ombrivale::desktop {

// Names for screen readers an item whose `Accessible` properties no view can set: a popup's own
// item, which Qt Quick makes inside the popup and tells as the menu or dialog itself.
class AccessibleName : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Nothing while no screen reader has turned the accessibility on: Qt names no one then.
    Q_INVOKABLE void give(QQuickItem* item, const QString& name) const;
};

}  // namespace ombrivale::desktop
