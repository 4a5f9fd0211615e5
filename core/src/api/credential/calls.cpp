// The stored-credential calls of `api::Client`.
#include <utility>

#include "api/client.h"
#include "api/connection.h"
#include "api/credential/not_configured.h"
#include "api/credential/records_json.h"
#include "api/secret_body.h"
#include "error/login_required.h"
#include "log/log.h"

namespace ombrivale::api {

namespace {

using Json = nlohmann::ordered_json;

// Tags every log line of these calls.
constexpr std::string_view log_target = "ombrivale_core::api::credential";

// Logs method, path and status text only, never a body, since bodies here may hold credentials.
void log_answer(std::string_view method, std::string_view path, std::uint16_t status) {
    log::info(log_target, std::string(method) + " " + std::string(path) + " " + net::status_text(status));
}

// The error body's "code" when the body is a JSON object whose "code" is a text; a body that is
// too long, broken or not JSON has none. A repeated key keeps its last value.
std::optional<std::string> error_code(const net::Response& response) {
    // A body that failed to arrive counts as having no code.
    if (!response.body) return std::nullopt;
    // Parsing without exceptions gives a discarded value on broken text, which the object check
    // below then rejects.
    const auto answer = nlohmann::json::parse(*response.body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const auto code = answer.find("code");
    if (code == answer.end() || !code->is_string()) return std::nullopt;
    return code->get<std::string>();
}

// Takes a workspace already passed through `segment`; it checks nothing itself.
std::string credentials_path(std::string_view checked_workspace) {
    return "/api/v1/workspaces/" + std::string(checked_workspace) + "/credentials";
}

// Shared by every saving call. Only the workspace is checked because the body carries everything
// else. `send` turns 401 into `LoginRequired`, 204 into a null value and other refusals into
// errors, and the answer is then read as a `SavedCredential`. The body is taken by reference, so a
// `SecretBody`'s value is never copied here.
Result<credential::SavedCredential> save_credential(const Client& client, std::string_view method,
                                                    std::string_view workspace, std::string_view path_suffix,
                                                    const Json& body) {
    const std::string alias = OMB_TRY(connection::segment("Workspace inválido", workspace));
    const Json answer = OMB_TRY(client.send(method, credentials_path(alias) + std::string(path_suffix), body));
    return credential::read_saved_credential(answer);
}

}  // namespace

// Only a `NotConfigured` failure becomes an empty optional. Any other failure passes on unchanged,
// and success wraps the list.
Result<std::optional<std::vector<credential::StoredCredential>>> Client::list_credentials(
    std::string_view workspace) const {
    auto credentials = get_credentials(workspace);
    if (!credentials && credentials.error().is<credential::NotConfigured>())
        return std::optional<std::vector<credential::StoredCredential>>();
    if (!credentials) return fail(std::move(credentials).error());
    return std::move(*credentials);
}

// Uses `deliver` directly rather than `send`, because a read must tell 503 with a code apart from
// other refusals.
Result<std::vector<credential::StoredCredential>> Client::get_credentials(std::string_view workspace) const {
    const std::string path = credentials_path(OMB_TRY(connection::segment("Workspace inválido", workspace)));
    net::Response response = OMB_TRY(deliver(make_request("GET", path), max_answer_bytes));
    log_answer("GET", path, response.status);

    if (net::is_success(response.status)) {
        // Success with a body that could not be received fails with that body's own error.
        if (!response.body) return fail(std::move(response.body).error());
        auto credentials = credential::read_credential_list_body(*response.body);
        // The reader's message is prefixed with "json: ".
        if (!credentials) return fail("json: " + credentials.error().what());
        return credentials;
    }
    if (response.status == 401) return fail(LoginRequired::expired());
    // Comparing the optional with a text is false when there is no code, so a bare 503 falls
    // through to the generic failure.
    if (response.status == 503 && error_code(response) == "CREDENTIALS_NOT_CONFIGURED")
        return fail(credential::NotConfigured());
    // Example: a 500 on /api/v1/workspaces/acme/credentials fails with the status text and that
    // path.
    return fail("a api respondeu " + net::status_text(response.status) + " em " + path);
}

// Both parts are checked, the credential id too, because here it becomes a path segment.
Result<void> Client::remove_credential(std::string_view workspace, std::string_view credential_id) const {
    const std::string alias = OMB_TRY(connection::segment("Workspace inválido", workspace));
    const std::string id = OMB_TRY(connection::segment("Credencial inválida", credential_id));
    const std::string path = credentials_path(alias) + "/" + id;
    const net::Response response = OMB_TRY(deliver(make_request("DELETE", path), max_answer_bytes));
    log_answer("DELETE", path, response.status);

    if (net::is_success(response.status)) return {};
    if (response.status == 401) return fail(LoginRequired::expired());
    // Unlike `send`, no code is special here: every refusal is an `ApiError`.
    return fail(connection::ApiError(response.status, error_code(response).value_or("sem código")));
}

// A plain `Json` body is enough here, since it carries only a user name.
Result<credential::SavedCredential> Client::generate_credential(std::string_view workspace,
                                                                std::string_view username) const {
    Json body = Json::object();
    body["username"] = username;
    return save_credential(*this, "POST", workspace, "/generate", body);
}

// A `SecretBody` is used because the private key and passphrase are in it; their texts are wiped
// when `body` is dropped at return. The domain is sent empty, and "kind" marks this as a key.
Result<credential::SavedCredential> Client::import_credential_key(std::string_view workspace, std::string_view username,
                                                                  const SecretString& private_key,
                                                                  const SecretString& passphrase) const {
    SecretBody body;
    body.value["username"] = username;
    body.value["domain"] = "";
    body.value["kind"] = "key";
    body.value["privateKey"] = private_key.view();
    body.value["passphrase"] = passphrase.view();
    return save_credential(*this, "PUT", workspace, "", body.value);
}

// Same path and method as the key import, but with no "kind" member and with the given domain and
// password.
Result<credential::SavedCredential> Client::change_credential_password(std::string_view workspace,
                                                                       std::string_view username,
                                                                       std::string_view domain,
                                                                       const SecretString& password) const {
    SecretBody body;
    body.value["username"] = username;
    body.value["domain"] = domain;
    body.value["password"] = password.view();
    return save_credential(*this, "PUT", workspace, "", body.value);
}

}  // namespace ombrivale::api
