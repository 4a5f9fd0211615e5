#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "handoff/install_path.h"
#include "i18n/i18n.h"
#include "interface/install_error.h"
#include "platform/elevation.h"
#include "update/install.h"

// What the desktop user interface calls directly, from any thread and also before a Catalog
// exists; none of these touches the engine.
namespace ombrivale::runtime {

// The variable's value when it is set (the empty text included) and is UTF-8; else `fallback`.
std::string env_or(const char* name, std::string_view fallback);

// Translations; `system` is resolved to the user's language first.
std::string t(i18n::Language language, std::string_view key);
std::string t_with(i18n::Language language, std::string_view key, const std::map<std::string, std::string>& params);

// "ombrivale://connect/<workspace>/<id>", or none when either is no valid path segment.
std::optional<std::string> access_link(std::string_view workspace, std::string_view id);

// The web application's page for AI agents of the workspace, from OMBRIVALE_WEB_URL (read at every
// call); none when the workspace is no valid path segment.
std::optional<std::string> agents_page_url(std::string_view workspace, i18n::Language language);

// Links the command-line program beside the running executable at `link`, behind the
// administrator prompt of `elevation`, and waits for it. Already linked there: nothing to do.
std::expected<void, interface::InstallError> install_to_path(
    platform::Elevation& elevation, const std::filesystem::path& link = install_path::default_link);

// Installs a staged update newer than this version and starts it: true means the new version runs
// and the caller must quit now. A failure is logged as a warning and gives false.
bool apply_pending_update(const update::Installer& installer);

}  // namespace ombrivale::runtime
