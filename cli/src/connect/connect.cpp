#include "connect/connect.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "account/workspace.h"
#include "api/client.h"
#include "connect/labels.h"
#include "connect/rdp.h"
#include "connect/stored_credential.h"
#include "connect/target.h"
#include "connect/terminal_access.h"
#include "deep_link/deep_link.h"
#include "identity/session.h"
#include "text/unicode.h"
#include "text/visible.h"
#include "update/check.h"
#include "version.h"

namespace ombrivale::cli {
namespace {

// The agent takes a command of at most this many bytes in the terminal token; larger scripts go
// through standard input.
constexpr std::size_t max_command_bytes = 16384;

constexpr std::string_view link_scheme = "ombrivale://";

Result<void> check_command(const std::string& command) {
    if (command.empty()) return fail("O comando de -c não pode ser vazio.");
    if (command.size() > max_command_bytes)
        return fail(
            "O comando passa de 16 KiB. Mande o script pelo stdin, ex.: `ombrivale connect <acesso> -c 'bash -s' < "
            "script.sh`.");
    return {};
}

// Asked before the login is looked at, so an outdated program is refused even when logged out.
Result<void> check_version(const Config& config, const platform::Clock& clock) {
    const auto minimum = update::min_version_block(config, program_version, clock.now());
    if (minimum)
        return fail("Esta versão do ombrivale está desatualizada (mínima: " + text::visible(*minimum) +
                    "). Atualize antes de conectar.");
    return {};
}

// A link when the argument is written as one; anything else is a query.
Result<std::optional<deep_link::Link>> link_of(const std::string& argument) {
    if (!argument.starts_with(link_scheme)) return std::nullopt;
    auto link = deep_link::parse(argument);
    if (!link) return fail("Link do acesso inválido. O formato é ombrivale://connect/<workspace>/<id>.");
    return link;
}

// A link names its own workspace, for this command only: neither --workspace nor the stored
// current workspace has a say, and the latter stays as it was.
Result<std::string> link_workspace(const api::Client& client, const deep_link::Link& link) {
    const auto listed = OMB_TRY(workspaces(client));
    if (std::ranges::none_of(listed, [&](const api::Workspace& w) { return w.alias == link.workspace; }))
        return fail("Você não tem acesso ao workspace \"" + link.workspace +
                    "\" do link. Veja `ombrivale workspace ls`.");
    return link.workspace;
}

Result<const api::Access*> target(const std::vector<api::Access>& catalog, const cmd::Connect& args,
                                  const std::optional<deep_link::Link>& link, bool stdin_is_tty) {
    if (link) return link_target(catalog, link->workspace, link->id);
    if (args.command) return command_target(catalog, args.access);
    return pick(catalog, args.access, stdin_is_tty);
}

std::optional<terminal_access::ExecutionRequest> execution_request(const cmd::Connect& args) {
    if (!args.command) return std::nullopt;
    return terminal_access::ExecutionRequest{*args.command, args.tty};
}

}  // namespace

Result<int> connect(const Config& config, const platform::Services& services,
                    const std::optional<std::string>& workspace, const cmd::Connect& args, std::ostream& out,
                    std::ostream& err) {
    if (args.command) OMB_TRY(check_command(*args.command));
    // Names are matched, and the session program's replies read, by the Unicode rules.
    OMB_TRY(text::link_unicode_rules());
    OMB_TRY(check_version(config, *services.clock));
    const auto link = OMB_TRY(link_of(args.access));

    const identity::Session session = OMB_TRY(identity::Session::resume(config, *services.keychain));
    const api::Client client{config, session.access_token};
    const std::string alias = OMB_TRY(link ? link_workspace(client, *link) : cli::workspace(workspace, client));
    const std::vector<api::Access> catalog = OMB_TRY(client.catalog(alias));
    const bool stdin_is_tty = ::isatty(STDIN_FILENO) == 1;

    api::Access access = *OMB_TRY(target(catalog, args, link, stdin_is_tty));
    if (args.user) access.credential = OMB_TRY(stored_credential(client, alias, *args.user));

    if (access.type == api::ConnectionKind::Terminal)
        return terminal_access::run(client, config, *services.keychain, alias, access, stdin_is_tty,
                                    execution_request(args), out, err);
    if (args.command)
        return fail("\"" + text::visible(access.name) + "\" é um acesso de " + std::string(kind_label(access.type)) +
                    ": a execução (-c) só existe em acesso de terminal. Use um acesso de terminal do mesmo device "
                    "(veja `ombrivale ls --json`).");
    return rdp::run(config, services, client, alias, access, stdin_is_tty, out, err);
}

}  // namespace ombrivale::cli
