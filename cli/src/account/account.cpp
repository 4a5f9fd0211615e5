#include "account/account.h"

#include <algorithm>
#include <functional>

#include "account/listing.h"
#include "account/workspace.h"
#include "api/client.h"
#include "identity/login.h"
#include "identity/session.h"
#include "local_state/state_file.h"
#include "text/visible.h"

namespace ombrivale::cli {
namespace {

// The browser login: the address goes to `on_url` before `finish` opens the browser, so a user
// whose browser does not open can still paste it.
Result<identity::Session> sign_in(const Config& config, const platform::Services& services,
                                  const std::function<void(const std::string&)>& on_url) {
    auto pending = OMB_TRY(identity::start_login(config, *services.keychain));
    on_url(pending.auth_url.href());
    return std::move(pending).finish(config, *services.keychain, *services.browser);
}

}  // namespace

Result<void> login(const Config& config, const platform::Services& services, std::ostream& out, std::ostream& err) {
    OMB_TRY(sign_in(config, services, [&err](const std::string& url) {
        err << "Abrindo o navegador para o login. Se ele não abrir, acesse:\n" << url << '\n' << std::flush;
    }));
    out << "Login feito.\n";
    return {};
}

Result<void> logout(const platform::Services& services, std::ostream& out, std::ostream& err) {
    const identity::LoggedOut outcome = OMB_TRY(identity::logout(*services.keychain));
    if (outcome == identity::LoggedOut::nothing_stored) {
        out << "Você não estava logado.\n";
        return {};
    }
    out << "Sessão encerrada.\n";
    if (outcome == identity::LoggedOut::provider_refused)
        err << "Aviso: o Keycloak não confirmou o fim da sessão no servidor; o login foi apagado deste "
               "computador.\n";
    return {};
}

Result<void> ls(const Config& config, const platform::Services& services, const std::optional<std::string>& chosen,
                bool json, std::ostream& out) {
    const auto session = OMB_TRY(identity::Session::resume(config, *services.keychain));
    const api::Client client{config, session.access_token};
    const auto alias = OMB_TRY(workspace(chosen, client));
    const auto accesses = OMB_TRY(client.catalog(alias));
    if (json)
        print_accesses_json(accesses, alias, out);
    else
        print_accesses(accesses, out);
    return {};
}

Result<void> workspace_ls(const Config& config, const platform::Services& services,
                          const std::optional<std::string>& chosen, bool json, std::ostream& out) {
    const auto session = OMB_TRY(identity::Session::resume(config, *services.keychain));
    const api::Client client{config, session.access_token};
    const auto current = OMB_TRY(local_state::current_workspace());
    const auto marked = chosen ? chosen : current;
    const auto listed = OMB_TRY(workspaces(client));
    if (json)
        out << workspaces_json_line(listed, marked) << '\n';
    else
        print_workspaces(listed, marked, out);
    return {};
}

Result<void> workspace_use(const Config& config, const platform::Services& services, const std::string& alias,
                           std::ostream& out) {
    const auto session = OMB_TRY(identity::Session::resume(config, *services.keychain));
    const api::Client client{config, session.access_token};
    const auto listed = OMB_TRY(workspaces(client));
    if (std::ranges::none_of(listed, [&](const api::Workspace& w) { return w.alias == alias; }))
        return fail("Workspace \"" + alias + "\" não encontrado. Veja `ombrivale workspace ls`.");
    OMB_TRY(local_state::set_current_workspace(alias));
    out << "Workspace atual: " << text::visible(alias) << '\n';
    return {};
}

}  // namespace ombrivale::cli
