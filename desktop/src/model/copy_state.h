#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

namespace ombrivale::desktop {

// Whether a copy button shows its check mark: from a copy until a moment later. Each copy brings
// its own return to the copy symbol and none is called off, so a second copy does not lengthen the
// first one's moment. A return due after the button has gone does nothing.
class CopyState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(int resetMs MEMBER reset_ms_)

public:
    using QObject::QObject;

    bool copied() const { return copied_; }
    Q_INVOKABLE void markCopied();

signals:
    void copiedChanged();

private:
    void set_copied(bool copied);

    bool copied_ = false;
    int reset_ms_ = 1500;
};

}  // namespace ombrivale::desktop
