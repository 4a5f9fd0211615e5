#pragma once

#include <expected>
#include <functional>
#include <string>

#include "interface/install_error.h"
#include "presenters/preferences.h"

namespace ombrivale::desktop {

// What the settings window does outside the engine; the program plugs in the runtime's functions,
// the tests their stand-ins.
struct SettingsServices {
    // Links the command-line program into the PATH behind the administrator prompt and waits for
    // it: called off the main thread. It may also throw.
    std::function<std::expected<void, interface::InstallError>()> install_to_path;
    // The web page for AI agents of a workspace.
    AgentsPageUrl agents_page_url;
    // Hands an http or https address to the user's browser; the desktop's opener when not given.
    std::function<void(const std::string& url)> open_url;
};

}  // namespace ombrivale::desktop
