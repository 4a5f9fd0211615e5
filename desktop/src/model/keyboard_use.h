#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

namespace ombrivale::desktop {

// Whether the user works the application with the keys: the last press was a key's, not a
// pointer's; a modifier pressed alone counts for neither. What the window does for a keyboard user
// on its own (bringing the keyboard back into sight, drawing the focus wherever the keyboard is put)
// would surprise one who clicks. A screen reader's actions are no input and change nothing.
class KeyboardUse : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool inUse READ in_use NOTIFY inUseChanged)

public:
    explicit KeyboardUse(QObject* parent = nullptr);

    bool in_use() const { return in_use_; }

signals:
    void inUseChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool in_use_ = false;
};

}  // namespace ombrivale::desktop
