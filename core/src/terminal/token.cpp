/*
 * Makes two POSTs on one connection's path. One asks for a terminal token and reads the answer as
 * a TerminalToken. The other reports whether the device accepted the credential and reads back any
 * credential the answer names.
 */
#include "terminal/token.h"

#include "api/access_json.h"
#include "api/secret_body.h"

namespace ombrivale::terminal {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

Result<TerminalToken> issue_terminal_token(const api::Client& client, std::string_view workspace,
                                           std::string_view connection_id, std::string_view browser_public_key,
                                           const api::connection::Logon& logon,
                                           std::optional<std::string_view> command) {
    const std::string path = OMB_TRY(api::connection::connection_path(workspace, connection_id, "/token"));
    // The body starts from the logon's JSON, held in a secret body, and gets our key and any
    // command added.
    api::SecretBody body = logon.json();
    body.value["browserPublicKey"] = browser_public_key;
    if (command) body.value["command"] = *command;
    return json::read_parsed<TerminalToken>(OMB_TRY(client.send("POST", path, body.value)));
}

Result<std::optional<api::CredentialRef>> report_auth(const api::Client& client, std::string_view workspace,
                                                      std::string_view connection_id, bool rejected) {
    const std::string path = OMB_TRY(api::connection::connection_path(workspace, connection_id, "/auth"));
    Json body = Json::object();
    body["resultCode"] = rejected ? "CREDENTIAL_REJECTED" : "OK";
    const Json answer = OMB_TRY(client.send("POST", path, body));

    // An answer that is not an object, or has no "credential", becomes JSON null.
    const Json credential = answer.is_object() ? answer.value("credential", Json()) : Json();
    // The replace handler swaps invalid UTF-8 for the replacement character instead of throwing
    // while dumping.
    auto read = api::read_optional_credential_ref(credential.dump(-1, ' ', false, Json::error_handler_t::replace));
    // An unreadable credential counts as none rather than as a failure.
    if (!read) return std::optional<api::CredentialRef>();
    return std::move(*read);
}

}  // namespace ombrivale::terminal
