/*
 * Tells the service through terminal::report_auth whether a terminal logon was taken, passing
 * false for an accepted logon and true for a refused one.
 */
#include "connect/logon_report.h"

#include "identity/session.h"
#include "log/log.h"
#include "terminal/token.h"

namespace ombrivale::cli::terminal_access {

void report_accepted(const ReportContext& context) {
    (void)ombrivale::terminal::report_auth(context.client, context.workspace, context.access_id, false);
}

void report_refused(const Config& config, platform::Keychain& keychain, std::string_view workspace,
                    std::string_view access_id) {
    // A new session and client are built here instead of reusing the conversation's client. A
    // failed resume is logged and the report is dropped.
    const auto session = identity::Session::resume(config, keychain);
    if (!session) {
        log::warn("ombrivale_cli",
                  "não foi possível renovar a sessão para relatar a recusa: " + session.error().what());
        return;
    }
    const api::Client client{config, session->access_token};
    const auto reported = ombrivale::terminal::report_auth(client, workspace, access_id, true);
    if (!reported)
        log::warn("ombrivale_cli", "não foi possível relatar a recusa da credencial: " + reported.error().what());
}

}  // namespace ombrivale::cli::terminal_access
