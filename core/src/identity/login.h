#pragma once

#include <string>
#include <string_view>

#include "config/config.h"
#include "error/error.h"
#include "identity/loopback.h"
#include "identity/session.h"
#include "net/url.h"
#include "platform/browser.h"
#include "platform/keychain.h"
#include "secret/secret.h"

namespace ombrivale::identity {

// A browser login in progress (authorization code with PKCE and a loopback redirect). Made by
// `start_login` so the caller can show the address before `finish` blocks; belongs to one thread
// at a time. Dropping it closes the listener.
struct PendingLogin {
    std::string state;
    SecretString code_verifier;
    // "http://127.0.0.1:{port}/callback" with the listener's port.
    std::string redirect_uri;
    net::Url auth_url;
    LoopbackListener listener;

    // Opens the browser, waits (without a time limit) for the redirect, exchanges the code for
    // tokens bound to a new DPoP key, ends the provider session of an older stored login and stores
    // the new login; a new login that cannot be stored has its own session ended. The browser is told the login
    // succeeded only once all of that has. An error of the code exchange comes under "o login não foi concluído". The
    // listener is closed on return. Once `stopper()` has stopped it, the wait ends and a login not stored yet is not
    // stored.
    Result<Session> finish(const Config& config, platform::Keychain& keychain, platform::Browser& browser) &&;

    // For another thread that gives up on this login (a cancel, a newer login).
    ListenerStop stopper() const { return listener.stopper(); }
};

// Prepares a login: the PKCE verifier, the state, the listener and the authorization address, once
// what the login needs besides the browser proves usable: the login lock file, libcurl and the
// keychain. Nothing is sent and the browser is not opened yet.
Result<PendingLogin> start_login(const Config& config, platform::Keychain& keychain);

// Writes a complete HTML answer ("200 OK", "400 Bad Request", ...) and closes the connection.
void respond(CallbackConnection connection, std::string_view status, std::string_view message);

}  // namespace ombrivale::identity
