#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/access.h"
#include "api/client.h"
#include "api/connection.h"
#include "error/error.h"
#include "terminal/token_record.h"

namespace ombrivale::terminal {

// POST .../connections/{id}/token with the logon, our public key and, for execution, the command.
Result<TerminalToken> issue_terminal_token(const api::Client& client, std::string_view workspace,
                                           std::string_view connection_id, std::string_view browser_public_key,
                                           const api::connection::Logon& logon,
                                           std::optional<std::string_view> command);

// Tells the service whether the device accepted the credential. The answer may name the credential
// now bound to the access; an answer that does not is no failure.
Result<std::optional<api::CredentialRef>> report_auth(const api::Client& client, std::string_view workspace,
                                                      std::string_view connection_id, bool rejected);

}  // namespace ombrivale::terminal
