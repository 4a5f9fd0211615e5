#include "identity/login.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>

#include "encoding/base64.h"
#include "identity/dpop.h"
#include "identity/endpoint.h"
#include "identity/form.h"
#include "identity/login_lock.h"
#include "identity/random.h"
#include "identity/stored.h"
#include "identity/token.h"
#include "identity/token_rotation.h"
#include "log/log.h"
#include "net/curl_easy.h"
#include "text/visible.h"
#include "vault/vault.h"

namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";
constexpr auto request_line_limit = std::chrono::seconds(10);
constexpr std::string_view accepted_page = "Login concluído. Pode fechar esta janela e voltar ao Ombrivale.";
constexpr std::string_view refused_page = "O login não foi concluído. Volte ao terminal para ver o motivo.";
constexpr std::string_view not_found_page = "Página não encontrada.";

// RFC 7636 S256: base64url of the SHA-256 of the verifier's ASCII text.
std::string code_challenge(std::string_view verifier) {
    std::array<unsigned char, 32> digest{};
    unsigned int size = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return encoding::encode_base64url(digest);
}

// The address with the pairs appended to its query, its fragment kept last.
Result<net::Url> with_query(const net::Url& url, std::span<const FormPair> pairs) {
    std::string text = url.href();
    std::string fragment;
    if (const auto own = url.fragment()) {
        fragment = "#" + std::string(*own);
        text.resize(text.size() - fragment.size());
    }
    if (!url.query())
        text += '?';
    else if (!url.query()->empty())
        text += '&';
    return net::Url::parse(text + std::string(form_encode(pairs).view()) + fragment);
}

// The request target is the line's second word; "/" when there is none.
std::string_view request_target(std::string_view line) {
    constexpr std::string_view space = " \t\r\n\f\v";
    std::size_t at = 0;
    for (int word = 0;; ++word) {
        const auto start = line.find_first_not_of(space, at);
        if (start == std::string_view::npos) return "/";
        const auto end = std::min(line.find_first_of(space, start), line.size());
        if (word == 1) return line.substr(start, end - start);
        at = end;
    }
}

struct Callback {
    CallbackConnection connection;
    net::Url url;
};

// Connections are served one after another until one asks for /callback; that one is kept open
// for the answer.
Result<Callback> wait_for_callback(LoopbackListener& listener) {
    for (;;) {
        CallbackConnection connection = OMB_TRY(listener.accept());
        OMB_TRY(connection.set_read_timeout(request_line_limit));
        const auto line = connection.read_first_line();
        if (!line) continue;
        net::Url url = OMB_TRY(net::Url::parse("http://127.0.0.1" + std::string(request_target(*line))));
        if (url.path() == "/callback") return Callback{std::move(connection), std::move(url)};
        respond(std::move(connection), "404 Not Found", not_found_page);
    }
}

// The authorization code, once the callback proves it belongs to this login.
Result<std::string> code_of(const net::Url& callback, std::string_view state) {
    auto params = form_decode(callback.query().value_or(""));
    if (const auto it = params.find("state"); it == params.end() || it->second != state)
        return fail("o retorno do login não confere (state inválido)");
    if (const auto it = params.find("error"); it != params.end())
        return fail("o login foi recusado: " + text::visible(it->second));
    const auto code = params.find("code");
    if (code == params.end()) return fail("o retorno do login veio sem código");
    return std::move(code->second);
}

// Why the provider did not end `stored`'s session, if it did not.
std::optional<std::string> session_not_ended(const Stored& stored) {
    const auto ended = end_session(stored);
    if (!ended) return ended.error().outermost();
    if (!*ended) return "logout recusado pelo Keycloak";
    return std::nullopt;
}

// The provider kept the same session when both logins name it; otherwise the older one is ended so
// its refresh token does not outlive the login that replaced it.
void end_older_session(platform::Keychain& keychain, const std::optional<std::string>& new_session) {
    const auto older = load_stored(keychain);
    if (!older || !*older) return;
    const Stored& stored = **older;
    if (stored.session && new_session && *stored.session == *new_session) return;
    if (const auto why = session_not_ended(stored))
        log::warn(log_target, "sessão anterior não foi encerrada: " + *why);
    else
        log::info(log_target, "sessão anterior encerrada");
}

// A login that could not be kept is of no use to anyone: its grant would live on at the provider,
// which still counts it as the user's session, until it expired.
void end_unsaved_session(const Stored& stored) {
    if (const auto why = session_not_ended(stored))
        log::warn(log_target, "a sessão do login que não foi salvo não foi encerrada: " + *why);
}

// What a login needs besides the browser, checked before the user is sent there: the login lock
// file, libcurl for the code's exchange and the keychain that keeps the login. Otherwise the user
// would go through the whole sign-in only to learn it.
Result<void> check_needs(platform::Keychain& keychain) {
    OMB_TRY(LoginLock::check());
    OMB_TRY(net::ensure_curl_ready());
    OMB_TRY(keychain.get(vault::native_entry()));
    return {};
}

Result<Session> exchange_and_store(const Config& config, platform::Keychain& keychain, const PendingLogin& login,
                                   const ListenerStop& stop, std::string_view code) {
    auto key = generate_dpop_key();
    if (!key) return fail("falha ao gerar a chave DPoP");
    const std::string issuer = config.issuer.href();
    const FormPair form[] = {{"grant_type", "authorization_code"},
                             {"code", code},
                             {"redirect_uri", login.redirect_uri},
                             {"code_verifier", login.code_verifier.view()}};
    Tokens tokens = OMB_TRY_CTX(token_request(issuer, key->span(), form), "o login não foi concluído");
    if (!tokens.refresh_token) return fail("o Keycloak não devolveu o offline token");

    // Replacing the stored login must not interleave with a resume that is spending the older one.
    const LoginLock lock = OMB_TRY(LoginLock::acquire());
    // A browser tab left open after a cancel must not replace (or end) the login kept meanwhile.
    if (stop.stopped()) return fail(std::string(LoopbackListener::cancelled));
    // Once the older session is ended, only the new login saved keeps the user signed in.
    const TokenRotation replacement = OMB_TRY(TokenRotation::begin());
    end_older_session(keychain, tokens.session_state);
    const Stored stored{issuer, std::move(*tokens.refresh_token),
                        SecretString::adopt(encoding::encode_base64url(key->span())), tokens.session_state};
    if (auto saved = save_stored(keychain, stored); !saved) {
        end_unsaved_session(stored);
        return fail(std::move(saved).error());
    }
    log::info(log_target, "login concluído");
    return Session{std::move(tokens.access_token)};
}

}  // namespace

void respond(CallbackConnection connection, std::string_view status, std::string_view message) {
    std::string body = R"(<!doctype html><meta charset="utf-8"><title>Ombrivale</title><p>)";
    body += message;
    body += "</p>";
    std::string answer = "HTTP/1.1 " + std::string(status) + "\r\n";
    answer += "Content-Type: text/html; charset=utf-8\r\n";
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += body;
    connection.send_all(answer);
}

Result<PendingLogin> start_login(const Config& config, platform::Keychain& keychain) {
    OMB_TRY(check_needs(keychain));
    SecretString code_verifier = SecretString::adopt(OMB_TRY(random_b64(32)));
    std::string state = OMB_TRY(random_b64(16));
    LoopbackListener listener = OMB_TRY(LoopbackListener::bind());
    std::string redirect_uri = "http://127.0.0.1:" + std::to_string(listener.port()) + "/callback";
    const net::Url auth_endpoint = OMB_TRY(net::Url::parse(endpoint(config.issuer.href(), "auth")));
    const std::string challenge = code_challenge(code_verifier.view());
    const FormPair pairs[] = {
        {"response_type", "code"},
        {"client_id", "ombrivale-desktop"},
        {"redirect_uri", redirect_uri},
        {"scope", "openid organization:* offline_access"},
        {"code_challenge", challenge},
        {"code_challenge_method", "S256"},
        {"state", state},
    };
    net::Url auth_url = OMB_TRY(with_query(auth_endpoint, pairs));
    return PendingLogin{std::move(state), std::move(code_verifier), std::move(redirect_uri), std::move(auth_url),
                        std::move(listener)};
}

Result<Session> PendingLogin::finish(const Config& config, platform::Keychain& keychain,
                                     platform::Browser& browser) && {
    // Closed on return, whatever the outcome: a later redirect cannot complete this login.
    LoopbackListener owned_listener = std::move(listener);
    log::info(log_target, "login iniciado; aguardando o redirect em " + redirect_uri);
    if (auto opened = browser.open(auth_url.href()); !opened)
        log::warn(log_target, "navegador não abriu: " + opened.error().what());

    Callback callback = OMB_TRY(wait_for_callback(owned_listener));
    const auto code = code_of(callback.url, state);
    if (!code) {
        respond(std::move(callback.connection), "400 Bad Request", refused_page);
        return fail(code.error());
    }
    // The page waits for the exchange and the save, so it never claims a login that then failed.
    auto session = exchange_and_store(config, keychain, *this, owned_listener.stopper(), *code);
    if (session)
        respond(std::move(callback.connection), "200 OK", accepted_page);
    else
        respond(std::move(callback.connection), "400 Bad Request", refused_page);
    return session;
}

}  // namespace ombrivale::identity
