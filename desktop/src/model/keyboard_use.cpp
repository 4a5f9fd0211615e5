#include "model/keyboard_use.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace ombrivale::desktop {

namespace {

// A modifier pressed alone is no work with the keys: the Alt of Alt+Tab leaves for another window,
// and the Control of a Ctrl+click goes with the pointer.
bool modifier_alone(const QKeyEvent& press) {
    switch (press.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R: return true;
        default: return false;
    }
}

}  // namespace

KeyboardUse::KeyboardUse(QObject* parent) : QObject(parent) {
    // Every window's input passes the application first, popups' and other windows' included.
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardUse::eventFilter(QObject* watched, QEvent* event) {
    bool keys = in_use_;
    switch (event->type()) {
        case QEvent::KeyPress: keys = keys || !modifier_alone(static_cast<const QKeyEvent&>(*event)); break;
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
