#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/engine_handle.h"
#include "model/settings_services.h"

class QGuiApplication;

namespace ombrivale::desktop {

// What the program plugs into the shell: the engine, and the install of a staged update.
struct AppParts {
    EngineFactory engine;
    // True when a newer version was installed and started: this one must end at once.
    std::function<bool()> apply_pending_update;
    // What the settings window does outside the engine.
    SettingsServices settings;
};

// The whole life of the desktop application, from its command line to its exit status: one
// instance per user, the update install at start, the model and its engine, the main window, the
// system's dark mode, the self-test, and on the way out the save of a session renewal under way
// and the update install.
int run_application(QGuiApplication& app, const std::vector<std::string>& args, const AppParts& parts);

}  // namespace ombrivale::desktop
