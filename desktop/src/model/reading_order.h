#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QQuickItem>

namespace ombrivale::desktop {

// Screen readers and the Tab key walk an item's children in the order of its child list, which a
// list view's reuse of rows and its moves scramble. This puts the shown children back in the
// order they are drawn: top to bottom, then left to right.
class ReadingOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void arrange(QQuickItem* parent) const;
};

}  // namespace ombrivale::desktop
