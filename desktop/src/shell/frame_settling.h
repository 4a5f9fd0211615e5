#pragma once

#include <chrono>

#include <QEventLoop>
#include <QHash>
#include <QObject>
#include <QSet>

class QWindow;

namespace ombrivale::desktop {

// Qt 6.4's Wayland client ends a window's frame callback on its own thread when the compositor
// answers it, and again on the GUI thread when the window goes, with no lock between the two: a
// window that went while its last frame was being answered aborted the process. On Wayland a
// window therefore goes only once its frame in flight is answered, when it is closed and when the
// application ends. From then on no new frame starts: Qt Quick is told first that the window's
// surface is about to go, so that a render thread drawing frames by itself (an animation's, under
// the threaded render loop) finishes the one it draws and stops, which Qt tells it only once the
// Wayland client has begun to take the surface down; and the updates and exposures that would draw
// the window are swallowed. Then the window is asked for updates, which Qt delivers once the frame
// in flight is answered. A frame the compositor never answers (a hidden window's) is waited for at
// most `limit` from the moment the window stopped drawing.
class FrameSettling : public QObject {
public:
    // Watches every window of the application, on Wayland only; elsewhere it does nothing.
    explicit FrameSettling(std::chrono::milliseconds limit);

    // At the application's end: returns once every shown window's frame in flight is answered.
    void settle_all();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { Awaiting, Confirming, Answered };

    bool closing(QWindow& window, QEvent& close);
    void settle(QWindow& window);
    void answered(QWindow& window);
    bool awaiting() const;
    void forget(QObject* window);

    std::chrono::milliseconds limit_;
    // By address only: a window may be half destroyed when it is forgotten.
    QHash<const QObject*, Phase> phases_;
    QSet<const QObject*> closing_;
    QEventLoop all_answered_;
};

}  // namespace ombrivale::desktop
