#include "boundary/catalog.h"

#include <exception>
#include <utility>

#include "boundary/action_mapping.h"
#include "boundary/free_functions.h"
#include "config/config.h"
#include "config/defaults.h"
#include "deep_link/deep_link.h"
#include "log/init_log.h"
#include "platform/sibling_exe.h"
#include "text/unicode.h"

namespace ombrivale::runtime {

namespace {

Result<Spawned> start_engine(std::shared_ptr<CatalogObserver> observer, std::optional<std::string> link,
                             Services services) {
    init_log();
    // The engine names, sorts and searches by the Unicode rules.
    OMB_TRY(text::link_unicode_rules());
    auto config =
        Config::make(env_or("OMBRIVALE_API_URL", default_api_url), env_or("OMBRIVALE_ISSUER", default_issuer));
    if (!config) return fail(std::move(config.error()).context("configuração de api/issuer inválida"));
    // Without its own path the program still looks the session program up through PATH.
    std::filesystem::path session_exe = platform::sibling_exe("ombrivale-session").value_or("ombrivale-session");
    std::optional<deep_link::Link> launch_link;
    if (link) launch_link = deep_link::parse(*link);
    return spawn(std::move(*config), std::move(session_exe), std::move(observer), std::move(launch_link),
                 std::move(services));
}

}  // namespace

// A fault of the core reaches the user interface as a failure with its message, never unwinding
// into it.
Result<std::shared_ptr<Catalog>> Catalog::create(std::shared_ptr<CatalogObserver> observer,
                                                 std::optional<std::string> link, Services services) {
    try {
        Spawned engine = OMB_TRY(start_engine(std::move(observer), std::move(link), std::move(services)));
        return std::make_shared<Catalog>(std::move(engine));
    } catch (const std::exception& fault) {
        return fail(fault.what());
    }
}

// A failed send means the engine is gone already; a release has nothing to report.
Catalog::~Catalog() {
    try {
        engine_.sender.send(Msg::Shutdown{});
    } catch (...) {
    }
}

void Catalog::dispatch(interface::Action action) const {
    if (auto mapped = engine_action(std::move(action))) engine_.sender.send(Msg::Action{.action = std::move(*mapped)});
}

}  // namespace ombrivale::runtime
