#pragma once

#include <memory>

#include "model/settings_services.h"

class QQmlEngine;
class QQuickWindow;

namespace ombrivale::desktop {

class CatalogModel;
class PreferencesModel;

// The application's settings window, a second window beside the main one, which opens it from
// the account panel. It goes before the engine that loaded it and the catalog model it reads.
class PreferencesScene {
public:
    PreferencesScene(QQmlEngine& engine, CatalogModel& catalog, SettingsServices services, QQuickWindow& main);
    ~PreferencesScene();

    QQuickWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<PreferencesModel> model_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace ombrivale::desktop
