#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <vector>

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

    // Once the events at hand are handled, so that the moves of one change of the list put the
    // children in order once.
    Q_INVOKABLE void arrangeSoon(QQuickItem* parent);

private:
    static void arrange(QQuickItem* parent);
    void arrange_pending();

    std::vector<QPointer<QQuickItem>> pending_;
};

}  // namespace ombrivale::desktop
