/*
 * Describes how the service's JSON keys map onto TerminalToken's fields, so that `read_value` can
 * fill a token from a parsed value.
 */
#include "terminal/token_record.h"

#include "json/record.h"

namespace ombrivale::terminal {

namespace {

constexpr auto terminal_token_fields = json::record("TerminalToken", json::field("token", &TerminalToken::token),
                                                    json::field("proxyAddress", &TerminalToken::proxy_address),
                                                    json::field("grant", &TerminalToken::grant),
                                                    json::field("agentPublicKey", &TerminalToken::agent_public_key),
                                                    json::field("sealedCredential", &TerminalToken::sealed_credential));

}  // namespace

// Fills `out` from `in` through the field table: "proxyAddress" goes to proxy_address, and so on.
json::Status read_value(const json::Value& in, TerminalToken& out) {
    return json::read_record(in, out, terminal_token_fields);
}

}  // namespace ombrivale::terminal
