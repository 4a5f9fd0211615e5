#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/access.h"
#include "api/client.h"
#include "api/connection.h"
#include "error/error.h"
#include "json/value.h"

namespace ombrivale::terminal {

// The service's answer to a terminal token request: everything the channel needs.
struct TerminalToken {
    std::string token;          // the gateway's first message
    std::string proxy_address;  // the gateway's WebSocket URL
    std::string grant;          // a JWT; its "jti" salts the keys
    std::string agent_public_key;
    std::optional<std::string> sealed_credential;  // sealed for the agent, forwarded untouched

    bool operator==(const TerminalToken&) const = default;
};

json::Status read_value(const json::Value& in, TerminalToken& out);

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
