/*
 * Builds the messages of the two connection refusals, checks text that becomes a URL path segment,
 * and assembles connection paths and logon forms from those checked parts. `connection_path` runs
 * `segment` on each identifier before joining, so a bad one fails the whole path. `Logon::json`
 * picks a `write_logon` overload by the variant it holds and writes into a `SecretBody`, so a
 * typed password is wiped along with the form.
 */
#include "api/connection.h"

#include <algorithm>

#include "api/secret_body.h"
#include "text/visible.h"

namespace ombrivale::api {

namespace {
using Json = nlohmann::ordered_json;
}  // namespace

namespace connection {

// The user sees the code only after `text::visible`; `debug` writes it raw and quoted.
std::string ApiError::message() const {
    return "a api recusou o pedido (" + std::to_string(status_) + ", " + text::visible(code_) + ")";
}

std::string ApiError::debug() const {
    return "ApiError { status: " + std::to_string(status_) + ", code: \"" + code_ + "\" }";
}

// With a known version this names it, e.g. "≥ 2.4"; without one it says the platform has not yet
// given a minimum.
std::string ExecutionUnsupported::message() const {
    if (min_agent_version_)
        return "O agente do device não aceita execução: atualize o agente para ≥ " +
               text::visible(*min_agent_version_) + ".";
    return "O agente do device não aceita execução: atualize o agente (a plataforma ainda não informou a "
           "versão mínima).";
}

std::string ExecutionUnsupported::debug() const {
    return "ExecutionUnsupported { min_agent_version: " +
           (min_agent_version_ ? "\"" + *min_agent_version_ + "\"" : std::string("none")) + " }";
}

namespace {

// Explicit ASCII ranges, so the answer does not depend on the locale; any byte outside them is
// refused, including UTF-8 ones.
bool is_segment_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// `std::visit` in `Logon::json` picks this overload or the next; only the key sets differ.
void write_logon(const Logon::Stored& stored, Json& form) { form["credentialId"] = stored.credential_id; }

void write_logon(const Logon::Typed& typed, Json& form) {
    form["username"] = typed.username;
    form["domain"] = typed.domain;
    form["password"] = typed.password.view();
    form["store"] = typed.store;
}

}  // namespace

// An empty text fails here, since `all_of` alone would accept it.
bool is_segment(std::string_view value) { return !value.empty() && std::ranges::all_of(value, is_segment_char); }

// On failure the message is the label, a colon and the quoted value, e.g. ("Workspace inválido",
// "a/b") gives `Workspace inválido: "a/b".`.
Result<std::string> segment(std::string_view label, std::string_view value) {
    if (is_segment(value)) return std::string(value);
    return fail(std::string(label) + ": \"" + text::visible(value) + "\".");
}

// Example: ("acme", "web-1", "/credential") gives
// "/api/v1/workspaces/acme/connections/web-1/credential". The suffix is appended unchecked, so
// callers pass a fixed text.
Result<std::string> connection_path(std::string_view workspace, std::string_view connection, std::string_view suffix) {
    const std::string checked_workspace = OMB_TRY(segment("Workspace inválido", workspace));
    const std::string checked_connection = OMB_TRY(segment("Conexão inválida", connection));
    return "/api/v1/workspaces/" + checked_workspace + "/connections/" + checked_connection + std::string(suffix);
}

// The form leaves by `SecretBody`'s move constructor, since its copy is deleted; its texts are
// wiped when the caller's copy is dropped.
SecretBody Logon::json() const {
    SecretBody form;
    std::visit([&](const auto& variant) { write_logon(variant, form.value); }, value);
    return form;
}

}  // namespace connection

}  // namespace ombrivale::api
