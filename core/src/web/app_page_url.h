#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrivale::web {

// The web application's page for AI agents of one workspace: base without trailing "/", "/en" for
// English, "/w/<workspace>/app#agentes". Absent when the alias is no valid path segment; the base
// is the caller's and is not checked.
std::optional<std::string> app_page_url(std::string_view base, std::string_view workspace, bool english);

}  // namespace ombrivale::web
