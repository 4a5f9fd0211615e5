// Arbitrary bytes through what the channel reads of the service's terminal token: the token answer,
// read from the value its text parses to, and the grant, whose payload's "jti" salts the session
// keys. An accepted answer written back reads back equal; an accepted grant's jti, put back into
// a grant of our own making, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "encoding/base64.h"
#include "invariants.h"
#include "terminal/grant.h"
#include "terminal/token_record.h"

namespace terminal = ombrivale::terminal;
using nlohmann::ordered_json;

namespace {

void check_token(std::string_view input) {
    const ordered_json value = ordered_json::parse(input, nullptr, false);
    if (value.is_discarded()) return;
    const auto token = ombrivale::json::read_parsed<terminal::TerminalToken>(value);
    if (!token) {
        if (token.error().what().empty()) ombrivale::fuzz::broken("refusal without text", input);
        return;
    }
    const ordered_json written{{"token", token->token},
                               {"proxyAddress", token->proxy_address},
                               {"grant", token->grant},
                               {"agentPublicKey", token->agent_public_key},
                               {"sealedCredential",
                                token->sealed_credential ? ordered_json(*token->sealed_credential) : ordered_json()}};
    const auto again = ombrivale::json::read_parsed<terminal::TerminalToken>(written);
    if (!again) ombrivale::fuzz::broken("written token unreadable", again.error().what());
    if (!(*again == *token)) ombrivale::fuzz::broken("written token reads differently", written.dump());
}

void check_grant(std::string_view input) {
    const auto jti = terminal::grant_jti(input);
    if (!jti) {
        if (jti.error().what().empty()) ombrivale::fuzz::broken("refusal without text", input);
        return;
    }
    if (jti->empty()) ombrivale::fuzz::broken("empty jti accepted", input);
    const std::string payload = ordered_json{{"jti", *jti}}.dump();
    const std::string grant = "eyJhbGciOiJFUzI1NiJ9." +
                              ombrivale::encoding::encode_base64url(
                                  {reinterpret_cast<const unsigned char*>(payload.data()), payload.size()}) +
                              ".c2lnbmF0dXJl";
    const auto again = terminal::grant_jti(grant);
    if (!again) ombrivale::fuzz::broken("grant of our own unreadable", again.error().what());
    if (*again != *jti) ombrivale::fuzz::broken("jti reads differently", grant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_token(input);
    check_grant(input);
    return 0;
}
