#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "api/connection.h"
#include "config/config.h"
#include "error/error.h"
#include "platform/services.h"
#include "session_launch/destination.h"
#include "session_launch/line_reader.h"
#include "session_launch/reply.h"
#include "session_launch/window_identity.h"
#include "state/item.h"

// Everything the engine's runtime asks of the world, in one value chosen by the program's `main`:
// the real core and platform for the desktop application, fakes for the tests. Every member may be
// called from any thread, and from several at once.
namespace ombrivale::runtime {

// A browser login that has its authorization address and waits for the browser to come back.
class BrowserLogin {
public:
    virtual ~BrowserLogin() = default;
    virtual std::string auth_url() const = 0;
    // Opens the browser, waits without a time limit for the redirect, stores the new login and
    // gives its access token. Called once, on a worker.
    virtual Result<std::string> finish(const Config& config) = 0;
    // From any thread: the wait ends, `finish` fails, and a login that was not stored yet is not
    // stored at all.
    virtual void cancel() = 0;
};

// The service API calls of the engine, each made with the client (the configuration and the access
// token) it is given.
class ServiceApi {
public:
    virtual ~ServiceApi() = default;
    virtual Result<api::Context> context(const api::Client& client) const = 0;
    virtual Result<std::vector<api::Access>> catalog(const api::Client& client, std::string_view workspace) const = 0;
    virtual Result<std::optional<api::Icon>> icon(const api::Client& client, std::string_view workspace,
                                                  std::string_view access_id) const = 0;
    virtual Result<void> set_favorite(const api::Client& client, std::string_view workspace, std::string_view access_id,
                                      bool favorite) const = 0;
    virtual Result<std::optional<std::vector<api::credential::StoredCredential>>> list_credentials(
        const api::Client& client, std::string_view workspace) const = 0;
    virtual Result<void> set_connection_credential(const api::Client& client, std::string_view workspace,
                                                   std::string_view access_id,
                                                   std::string_view credential_id) const = 0;
    virtual Result<api::credential::SavedCredential> change_credential_password(const api::Client& client,
                                                                                std::string_view workspace,
                                                                                std::string_view username,
                                                                                std::string_view domain,
                                                                                const SecretString& password) const = 0;
    virtual Result<api::credential::SavedCredential> import_credential_key(const api::Client& client,
                                                                           std::string_view workspace,
                                                                           std::string_view username,
                                                                           const SecretString& private_key,
                                                                           const SecretString& passphrase) const = 0;
    virtual Result<api::credential::SavedCredential> generate_credential(const api::Client& client,
                                                                         std::string_view workspace,
                                                                         std::string_view username) const = 0;
    virtual Result<void> remove_credential(const api::Client& client, std::string_view workspace,
                                           std::string_view credential_id) const = 0;
};

// A session program that has given its first reply, and the reader of the lines that follow it.
struct LaunchedProgram {
    session_launch::Reply first_reply;
    session_launch::LineReader replies;
};

struct Services {
    // A fresh access token from the stored login.
    std::function<Result<std::string>(const Config&)> resume;
    // Prepares a browser login (its listener and address); nothing is opened yet.
    std::function<Result<std::unique_ptr<BrowserLogin>>(const Config&)> start_login;
    // Forgets the stored login and ends its session at the provider.
    std::function<Result<void>()> logout;
    std::shared_ptr<const ServiceApi> api;
    // Starts the session program for one access with the stored login and this logon, and waits for
    // its first reply. The child ends on its own and is never waited for by the caller.
    std::function<Result<LaunchedProgram>(
        const std::filesystem::path& program, const Config& config, session_launch::Destination destination,
        const std::optional<session_launch::WindowIdentity>& window, const api::connection::Logon& logon)>
        launch_session;
    // The service's minimum version when `running` is older than it; none without a version document.
    std::function<std::optional<std::string>(const Config&, std::string_view running)> min_version_block;
    // This platform's newer build, when there is one.
    std::function<std::optional<std::string>(const Config&, std::string_view running)> newer_version_available;
    // Downloads, verifies and stages the build on offer.
    std::function<Result<void>(const Config&)> stage_update;
    // Opens a terminal access in a terminal window.
    std::function<Result<void>(std::string_view access_id, std::string_view workspace)> open_terminal;
    // An access icon as the user interface shows it, a PNG drawn by an icon worker; none when it
    // cannot be drawn.
    std::function<std::optional<state::ItemIcon>(api::Icon)> normalise_icon;
    // Blocks the calling thread for this long; the periodic update check waits on it.
    std::function<void(std::chrono::seconds)> sleep_for;
    // Runs the job on a new detached thread; the system's refusal as an error.
    std::function<Result<void>(std::move_only_function<void()> job)> start_thread;
};

// The real core over the platform `services` the program's `main` chose (keychain, browser,
// terminal emulator, clock): the update staging, the session program at the path the engine gives,
// the icon workers of the program `icon_worker` (see `icon_worker_program`) with their answers kept
// by digest, and detached threads.
Services system_services(const platform::Services& services, std::filesystem::path icon_worker);

}  // namespace ombrivale::runtime
