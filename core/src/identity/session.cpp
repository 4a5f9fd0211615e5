#include "identity/session.h"

#include <chrono>

#include "error/login_required.h"
#include "identity/dpop.h"
#include "identity/endpoint.h"
#include "identity/form.h"
#include "identity/login_lock.h"
#include "identity/token.h"
#include "identity/token_rotation.h"
#include "log/log.h"
#include "net/base_url.h"
#include "net/http.h"
#include "vault/vault.h"

namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";

}  // namespace

Result<Refreshed> refresh(std::string_view issuer, const Stored& stored) {
    if (stored.issuer != issuer) {
        log::warn(log_target, "o login guardado é de outro issuer (" + stored.issuer + ")");
        return fail(LoginRequired::not_logged_in());
    }
    const SecretBytes key = OMB_TRY(decode_dpop_key(stored));
    const FormPair form[] = {{"grant_type", "refresh_token"}, {"refresh_token", stored.refresh_token.view()}};
    Tokens tokens = OMB_TRY(token_request(issuer, key.span(), form));
    log::info(log_target, "sessão renovada");
    Refreshed refreshed{std::move(tokens.access_token), std::nullopt};
    if (tokens.refresh_token && tokens.refresh_token->view() != stored.refresh_token.view())
        refreshed.refresh_token = std::move(tokens.refresh_token);
    return refreshed;
}

Result<Session> Session::resume(const Config& config, platform::Keychain& keychain) {
    const LoginLock lock = OMB_TRY(LoginLock::acquire());
    auto stored = OMB_TRY(load_stored(keychain));
    if (!stored) return fail(LoginRequired::not_logged_in());
    // From the moment the stored token is sent until its successor is saved.
    const TokenRotation rotation = OMB_TRY(TokenRotation::begin());
    Refreshed refreshed = OMB_TRY(refresh(config.issuer.href(), *stored));
    if (refreshed.refresh_token) {
        stored->refresh_token = std::move(*refreshed.refresh_token);
        OMB_TRY(save_stored(keychain, *stored));
    }
    return Session{std::move(refreshed.access_token)};
}

Result<bool> end_session(const Stored& stored) {
    const net::Url issuer = OMB_TRY(net::base_url(stored.issuer));
    const std::string url = endpoint(issuer.href(), "logout");
    const net::Agent agent = net::agent_with_timeout(std::chrono::seconds(30));
    const SecretBytes key = OMB_TRY(decode_dpop_key(stored));
    const std::string proof = OMB_TRY(dpop_proof(key.span(), url, std::nullopt));
    const FormPair form[] = {{"client_id", "ombrivale-desktop"}, {"refresh_token", stored.refresh_token.view()}};
    const net::Request request{"POST",
                               url,
                               {{"Content-Type", "application/x-www-form-urlencoded"}, {"DPoP", proof}},
                               form_encode(form)};
    // The body is not read: only the status tells whether the provider ended the session.
    const auto response = agent.send(request, 0);
    if (!response) return fail(response.error());
    return net::is_success(response->status);
}

Result<LoggedOut> logout(platform::Keychain& keychain) {
    // A lock file that cannot be opened (a folder, a dangling link, no permission) cannot be held by
    // anybody else either, so going on without it races with no one; a lock another process holds
    // is waited for as everywhere.
    const auto lock = LoginLock::acquire();
    if (!lock && lock.error().is<LoginLockBusy>()) return fail(lock.error());
    if (!lock) log::warn(log_target, "logout sem a trava de login: " + lock.error().what());

    const auto stored = OMB_TRY(load_stored(keychain));
    if (!stored) {
        OMB_TRY(vault::clear(keychain));
        return LoggedOut::nothing_stored;
    }
    const auto ended = end_session(*stored);
    // Removed whatever the provider said: this computer must not keep a login the user asked to
    // remove.
    OMB_TRY(vault::clear(keychain));
    if (!ended)
        return fail("o login foi apagado deste computador, mas não deu para encerrar a sessão no servidor: " +
                    ended.error().what());
    if (!*ended) {
        log::warn(log_target, "logout recusado pelo Keycloak");
        return LoggedOut::provider_refused;
    }
    log::info(log_target, "logout concluído");
    return LoggedOut::session_ended;
}

}  // namespace ombrivale::identity
