#include "identity/token.h"

#include <chrono>
#include <vector>

#include "error/login_required.h"
#include "identity/dpop.h"
#include "identity/endpoint.h"
#include "identity/token_answer.h"
#include "linking/shared_library.h"
#include "log/log.h"
#include "net/http.h"

namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";
constexpr std::size_t max_answer_bytes = 10 * 1024 * 1024;
constexpr auto attempt_limit = std::chrono::seconds(30);

// Only a value a header can carry back unchanged is used as a nonce.
std::optional<std::string> nonce_candidate(const net::Response& response) {
    const auto value = response.header("DPoP-Nonce");
    if (!value) return std::nullopt;
    for (const unsigned char c : *value) {
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
    }
    return std::string(*value);
}

// A libcurl that cannot be opened sent nothing: the provider is not to blame, and the loader's own
// words say what to mend.
Error no_answer(Error error) {
    if (error.is<linking::LibraryUnavailable>()) return error;
    return std::move(error).context("o Keycloak não respondeu");
}

Result<net::Response> send_attempt(const std::string& url, std::span<const unsigned char> key,
                                   const std::optional<std::string>& nonce, std::span<const FormPair> form) {
    const std::string proof = OMB_TRY(dpop_proof(key, url, nonce));
    std::vector<FormPair> pairs{{"client_id", "ombrivale-desktop"}};
    pairs.insert(pairs.end(), form.begin(), form.end());
    const net::Request request{"POST",
                               url,
                               {{"Content-Type", "application/x-www-form-urlencoded"}, {"DPoP", proof}},
                               form_encode(pairs)};
    // A fresh agent per attempt: each has its own 30 seconds.
    auto response = net::agent_with_timeout(attempt_limit).send(request, max_answer_bytes);
    if (!response) return fail(no_answer(std::move(response).error()));
    return response;
}

// The body of an answer, wiped when the caller is done with it.
Result<SecretString> body_of(net::Response& response) {
    if (!response.body) return fail(std::move(response.body).error());
    return SecretString::adopt(std::move(*response.body));
}

Result<Tokens> refusal(const net::Response& response, const OAuthError& error) {
    const std::string status = net::status_text(response.status);
    log::warn(log_target, "token endpoint: " + status + " " + error.error + " (" + error.error_description + ")");
    if (error.error == "invalid_grant" || error.error == "invalid_dpop_proof") return fail(LoginRequired::expired());
    return fail("o Keycloak recusou o pedido (" + status + ")");
}

}  // namespace

Result<Tokens> token_request(std::string_view issuer, std::span<const unsigned char> key,
                             std::span<const FormPair> form) {
    const std::string url = endpoint(issuer, "token");
    std::optional<std::string> nonce;
    for (bool first_attempt = true;; first_attempt = false) {
        net::Response response = OMB_TRY(send_attempt(url, key, nonce, form));
        if (net::is_success(response.status)) return read_tokens(OMB_TRY(body_of(response)).view());
        const auto candidate = nonce_candidate(response);
        const auto body = body_of(response);
        const OAuthError error = body ? read_oauth_error(body->view()).value_or(OAuthError{}) : OAuthError{};
        if (error.error == "use_dpop_nonce" && candidate && first_attempt) {
            nonce = candidate;
            continue;
        }
        return refusal(response, error);
    }
}

}  // namespace ombrivale::identity
