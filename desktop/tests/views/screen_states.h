#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QQmlApplicationEngine>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "views/scripted_catalog.h"

class QQuickItem;
class QQuickWindow;

namespace ombrivale::desktop {
class PreferencesScene;
}

namespace ombrivale::desktop::testing {

// A state of the application's windows, over a scripted catalog.
struct ScreenState {
    QString name;
    // What the scripted catalog delivers (ScriptedCatalog::push), in either theme.
    QVariantMap snapshot;
    // Drawn in the settings window rather than the main one.
    bool settings = false;
    // What shows the state once it is drawn, by name: items shown with a size, popups opened.
    QStringList shown_by;
};

// Every state the pictures take, in their order: the main window's screens, its panel and sheets,
// then the settings window.
std::vector<ScreenState> screen_states();
// The one of that name.
const ScreenState& screen_state(const QString& name);

// The main window and the settings window over a scripted catalog, as the application shows them
// (the Fusion style, the icon and symbol images), one state at a time.
class ScreenStage {
public:
    ScreenStage();
    ~ScreenStage();

    // Shows the state in the theme, coming from the loading screen with nothing open over it, and
    // waits until what shows it is drawn; false when it never was.
    bool show(const ScreenState& state, bool dark);

    // The window that shows the state, and the item that holds all it shows there.
    QQuickWindow* window_of(const ScreenState& state) const;
    QQuickItem* item_of(const ScreenState& state) const;
    // Waits until the views have built what they build over several frames (a list's rows beyond
    // the ones shown); false when they never finished.
    bool built();
    // The views' colours, as the theme shown has them.
    QColor colour(const char* name) const;

private:
    bool deliver(const QVariantMap& snapshot);
    bool drawn(QQuickWindow* window, const QStringList& names) const;
    static bool canvases_painted(QQuickWindow* window);
    bool nothing_open() const;

    ScriptedCatalog scripted_;
    QQmlApplicationEngine engine_;
    QQuickWindow* main_ = nullptr;
    std::unique_ptr<PreferencesScene> settings_;
    std::unique_ptr<QObject> style_holder_;
    QObject* style_ = nullptr;
    int published_ = 0;
};

}  // namespace ombrivale::desktop::testing
