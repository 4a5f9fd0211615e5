#include "connect/terminal_access.h"

#include <utility>

#include "api/connection.h"
#include "connect/exit_status.h"
#include "connect/labels.h"
#include "connect/logon_report.h"
#include "connect/stored_credential.h"
#include "conversation/remote_term.h"
#include "execution/execution.h"
#include "prompt/prompt.h"
#include "remote_shell/remote_shell.h"
#include "terminal/crypto.h"
#include "terminal/session.h"
#include "terminal/token.h"

namespace ombrivale::cli::terminal_access {
namespace {

using api::connection::Logon;
using ombrivale::terminal::TerminalSession;
using ombrivale::terminal::TerminalToken;

// The gateway checks it; it names this client, not a web page.
constexpr std::string_view origin = "ombrivale-desktop://app";

Result<Logon> ask_logon(const api::Client& client, const std::string& workspace) {
    const std::string user = OMB_TRY(prompt::input("Usuário"));
    SecretString password = OMB_TRY(prompt::password("Senha"));
    bool store = false;
    if (store_available(client, workspace)) store = OMB_TRY(prompt::confirm("Guardar esta credencial?", true));
    return Logon{Logon::Typed{user, "", std::move(password), store}};
}

Result<Logon> choose_logon(const api::Client& client, const std::string& workspace, const api::Access& access,
                           bool stdin_is_tty) {
    if (access.credential) return Logon{Logon::Stored{access.credential->id}};
    if (!stdin_is_tty) return fail(no_credential_in_use(access.name));
    return ask_logon(client, workspace);
}

Result<TerminalToken> request_token(const api::Client& client, const std::string& workspace, const api::Access& access,
                                    bool stdin_is_tty, std::string_view public_key,
                                    const std::optional<ExecutionRequest>& execution) {
    const Logon logon = OMB_TRY(choose_logon(client, workspace, access, stdin_is_tty));
    std::optional<std::string_view> command;
    if (execution) command = execution->command;
    return ombrivale::terminal::issue_terminal_token(client, workspace, access.id, public_key, logon, command);
}

}  // namespace

Result<int> run(const api::Client& client, const Config& config, platform::Keychain& keychain,
                const std::string& workspace, const api::Access& access, bool stdin_is_tty,
                const std::optional<ExecutionRequest>& execution, std::ostream& out, std::ostream& err) {
    if (!execution && !stdin_is_tty)
        return fail(
            "O terminal interativo precisa de um terminal (TTY). Para rodar um comando, use `ombrivale connect "
            "<acesso> -c '<comando>'`.");
    ombrivale::terminal::KeyPair key_pair = OMB_TRY(ombrivale::terminal::generate_keypair());
    const std::string public_key = ombrivale::terminal::encode_base64(key_pair.public_key());
    const TerminalToken token = OMB_TRY(request_token(client, workspace, access, stdin_is_tty, public_key, execution));
    if (!token.sealed_credential) return fail("a api não entregou a credencial lacrada para o agente.");
    TerminalSession session =
        OMB_TRY(TerminalSession::connect(std::move(key_pair), {.gateway_url = token.proxy_address,
                                                               .origin = origin,
                                                               .token = token.token,
                                                               .grant = token.grant,
                                                               .agent_public_key = token.agent_public_key}));

    // Remote output goes straight to the descriptors: nothing printed before may trail behind it.
    out.flush();
    err.flush();
    const ReportContext report{client, workspace, access.id};
    const conversation::Outcome outcome =
        execution ? OMB_TRY(execution::run(std::move(session), *token.sealed_credential, *execution, report))
                  : OMB_TRY(remote_shell::run(std::move(session), conversation::remote_term(), *token.sealed_credential,
                                              access.name, report, out));
    if (outcome.logon_failed && !outcome.output_seen) report_refused(config, keychain, workspace, access.id);
    return exit_status(outcome);
}

}  // namespace ombrivale::cli::terminal_access
