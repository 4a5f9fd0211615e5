/*
 * Maps one parsed reply to a SessionOutcome by exact comparison of its status word, and falls back
 * to a failure carrying the program's message or a pointer to the log.
 */
#include "session_launch/outcome.h"

#include <utility>

#include "config/data_dir.h"

namespace ombrivale::session_launch {

SessionOutcome classify(Reply reply) {
    if (reply.logon == "ok") return {SessionOutcome::Opened{std::move(reply.credential)}};
    if (reply.logon == "credential_rejected") return {SessionOutcome::CredentialRejected{}};
    if (reply.logon == "credential_not_found") return {SessionOutcome::CredentialNotFound{}};
    if (reply.logon == "credential_required") return {SessionOutcome::CredentialRequired{}};
    // Every other word, including the empty reply made from an unreadable line, becomes Failed.
    if (!reply.message.empty()) return {SessionOutcome::Failed{std::move(reply.message)}};
    return {SessionOutcome::Failed{"A sessão terminou sem conectar. Veja o log em " + log_path() + "."}};
}

}  // namespace ombrivale::session_launch
