/*
 * Thin wrappers the user interface calls without a Catalog: they read environment variables,
 * resolve the language before translating, and forward to the deep-link, web page, install and
 * update helpers, turning their errors into the shapes the interface expects.
 */
#include "boundary/free_functions.h"

#include <cstdlib>
#include <vector>

#include "config/defaults.h"
#include "deep_link/deep_link.h"
#include "log/log.h"
#include "platform/sibling_exe.h"
#include "text/utf8.h"
#include "web/app_page_url.h"

namespace ombrivale::runtime {

std::string env_or(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    // An unset variable and one whose value is not UTF-8 both give the fallback.
    if (value && text::is_utf8(value)) return value;
    return std::string(fallback);
}

std::string t(i18n::Language language, std::string_view key) { return i18n::t(i18n::resolve(language), key); }

std::string t_with(i18n::Language language, std::string_view key, const std::map<std::string, std::string>& params) {
    std::vector<i18n::Placeholder> placeholders;
    placeholders.reserve(params.size());
    // A std::map iterates in key order, so the placeholders follow the sorted parameter names.
    for (const auto& [name, value] : params) placeholders.push_back({name, value});
    return i18n::t_with(i18n::resolve(language), key, placeholders);
}

std::optional<std::string> access_link(std::string_view workspace, std::string_view id) {
    return deep_link::build(workspace, id);
}

std::optional<std::string> agents_page_url(std::string_view workspace, i18n::Language language) {
    // After resolving, only English selects the English page; every other language passes false.
    return web::app_page_url(env_or("OMBRIVALE_WEB_URL", default_web_url), workspace,
                             i18n::resolve(language) == i18n::Language::En);
}

std::expected<void, interface::InstallError> install_to_path(platform::Elevation& elevation,
                                                             const std::filesystem::path& link) {
    const auto program = platform::sibling_exe("ombrivale");
    // A program that cannot be found and a failed install both become InstallError::Failed, with
    // their messages taken differently.
    if (!program) return std::unexpected(interface::InstallError::Failed{.message = program.error().outermost()});
    if (auto installed = install_path::run_install(elevation, *program, link); !installed)
        return std::unexpected(interface::InstallError::Failed{.message = installed.error().what()});
    return {};
}

bool apply_pending_update(const update::Installer& installer) {
    auto installed = update::apply_pending(installer);
    // A success carries the installer's own answer; only an error is logged, and it then counts as
    // nothing started.
    if (installed) return *installed;
    log::warn("ombrivale_catalog_ffi", "atualização pendente não aplicada: " + installed.error().what());
    return false;
}

}  // namespace ombrivale::runtime
