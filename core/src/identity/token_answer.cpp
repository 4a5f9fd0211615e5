#include "identity/token_answer.h"

#include "json/document.h"
#include "json/record.h"

namespace ombrivale::identity {

namespace {

// The answers as the JSON reader sees them; the refresh token moves into a wiping buffer at once.
struct TokensBody {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> session_state;
};

// A null description is read as no description, so the error code still decides the outcome.
struct OAuthErrorBody {
    std::string error;
    std::optional<std::string> error_description;
};

constexpr auto tokens_fields = json::record("Tokens", json::field("access_token", &TokensBody::access_token),
                                            json::field("refresh_token", &TokensBody::refresh_token),
                                            json::field("session_state", &TokensBody::session_state));

constexpr auto oauth_error_fields = json::record("OAuthError", json::field("error", &OAuthErrorBody::error),
                                                 json::field("error_description", &OAuthErrorBody::error_description));

// Saved, an empty refresh token would replace a working login with one that can never be renewed:
// it is refused where the answer was read, as any other malformed answer is.
json::Status read_json(json::Reader& in, TokensBody& out) {
    OMB_JSON_TRY(json::read_record(in, out, tokens_fields));
    if (out.refresh_token && out.refresh_token->empty())
        return in.fail_here("o Keycloak devolveu um refresh_token vazio");
    return {};
}
json::Status read_json(json::Reader& in, OAuthErrorBody& out) { return json::read_record(in, out, oauth_error_fields); }

}  // namespace

Result<Tokens> read_tokens(std::string_view body) {
    auto read = OMB_TRY(json::read_document<TokensBody>(body));
    Tokens tokens{std::move(read.access_token), std::nullopt, std::move(read.session_state)};
    if (read.refresh_token) tokens.refresh_token = SecretString::adopt(std::move(*read.refresh_token));
    return tokens;
}

Result<OAuthError> read_oauth_error(std::string_view body) {
    auto read = OMB_TRY(json::read_document<OAuthErrorBody>(body));
    return OAuthError{std::move(read.error), read.error_description.value_or("")};
}

}  // namespace ombrivale::identity
