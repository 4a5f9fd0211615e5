#include "model/keyboard_use.h"

#include <QCoreApplication>
#include <QEvent>

namespace ombrivale::desktop {

KeyboardUse::KeyboardUse(QObject* parent) : QObject(parent) {
    // Every window's input passes the application first, popups' and other windows' included.
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardUse::eventFilter(QObject* watched, QEvent* event) {
    bool keys = in_use_;
    switch (event->type()) {
        case QEvent::KeyPress: keys = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: keys = false; break;
        default: break;
    }
    if (keys != in_use_) {
        in_use_ = keys;
        emit inUseChanged();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ombrivale::desktop
