#pragma once

#include <optional>
#include <string>

#include "json/value.h"

// The token answer and its reader, apart from the calls that fetch it: reading needs no HTTP.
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

}  // namespace ombrivale::terminal
