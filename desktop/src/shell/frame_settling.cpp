#include "shell/frame_settling.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace ombrivale::desktop {

namespace {

// What Qt Quick hears just before a window's surface goes: it waits for the frame its render
// thread is drawing, and draws no more until the window is exposed again.
void stop_drawing(QWindow& window) {
    QPlatformSurfaceEvent going(QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed);
    QCoreApplication::sendEvent(&window, &going);
}

void draw_again(QWindow& window) {
    QExposeEvent exposed(QRect(QPoint(), window.size()));
    QCoreApplication::sendEvent(&window, &exposed);
}

}  // namespace

FrameSettling::FrameSettling(std::chrono::milliseconds limit) : limit_(limit) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) qApp->installEventFilter(this);
}

void FrameSettling::settle_all() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible()) settle(*window);
    if (awaiting()) all_answered_.exec();
}

bool FrameSettling::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::Close && type != QEvent::UpdateRequest && type != QEvent::Expose) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    if (type == QEvent::Close) return closing(*window, *event);
    const auto phase = phases_.find(window);
    if (phase == phases_.end()) return false;
    if (type != QEvent::UpdateRequest || *phase == Phase::Answered) return true;
    // Qt delivers the update asked for once the frame in flight is answered, but also from an
    // answer to an earlier frame whose delivery waited behind a later frame: only the second update
    // in a row, with nothing drawn in between, tells. An answer so late that Qt took the window for
    // hidden meanwhile exposes it again instead and leaves the update undelivered: the limit ends
    // that wait, long after the answer.
    if (*phase == Phase::Awaiting) {
        *phase = Phase::Confirming;
        window->requestUpdate();
    } else {
        answered(*window);
    }
    return true;
}

// A close is put off until the window's frame is answered, then made again; the window may refuse
// it then and stay, drawing again.
bool FrameSettling::closing(QWindow& window, QEvent& close) {
    const auto phase = phases_.constFind(&window);
    if (phase != phases_.cend() && *phase == Phase::Answered) {
        phases_.erase(phase);
        return false;
    }
    if (!window.isVisible()) return false;
    closing_.insert(&window);
    settle(window);
    close.ignore();
    return true;
}

void FrameSettling::settle(QWindow& window) {
    if (phases_.contains(&window)) return;
    phases_.insert(&window, Phase::Awaiting);
    connect(&window, &QObject::destroyed, this, &FrameSettling::forget, Qt::UniqueConnection);
    // The limit is the compositor's to keep, so its clock starts once the window has stopped
    // drawing: on a loaded machine the render thread's last frame alone may take longer.
    stop_drawing(window);
    QTimer::singleShot(limit_, this, [this, window = QPointer<QWindow>(&window)] {
        if (window && phases_.value(window, Phase::Answered) != Phase::Answered) answered(*window);
    });
    window.requestUpdate();
}

void FrameSettling::answered(QWindow& window) {
    // The update that told may come from the answer itself, while Qt's Wayland client is still
    // ending the frame's callback on its own thread, under the lock that asking for an update takes
    // too: asking once more waits until it has.
    window.requestUpdate();
    phases_.insert(&window, Phase::Answered);
    if (closing_.remove(&window)) {
        QMetaObject::invokeMethod(
            &window,
            [&window] {
                if (!window.close()) draw_again(window);
            },
            Qt::QueuedConnection);
    }
    if (!awaiting()) all_answered_.quit();
}

bool FrameSettling::awaiting() const {
    return std::any_of(phases_.cbegin(), phases_.cend(), [](Phase phase) { return phase != Phase::Answered; });
}

void FrameSettling::forget(QObject* window) {
    phases_.remove(window);
    closing_.remove(window);
    if (!awaiting()) all_answered_.quit();
}

}  // namespace ombrivale::desktop
