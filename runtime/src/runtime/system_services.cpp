#include <system_error>
#include <thread>
#include <utility>

#include "handoff/terminal_opener.h"
#include "icons/png_encoding.h"
#include "identity/login.h"
#include "identity/session.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/keychain.h"
#include "platform/session_program.h"
#include "platform/terminal_emulator.h"
#include "runtime/icon_cache.h"
#include "runtime/icon_workers.h"
#include "runtime/services.h"
#include "session_launch/launch.h"
#include "update/check.h"
#include "update/staging.h"

namespace ombrivale::runtime {

namespace {

class CoreApi final : public ServiceApi {
public:
    Result<api::Context> context(const api::Client& client) const override { return client.context(); }
    Result<std::vector<api::Access>> catalog(const api::Client& client, std::string_view workspace) const override {
        return client.catalog(workspace);
    }
    Result<std::optional<api::Icon>> icon(const api::Client& client, std::string_view workspace,
                                          std::string_view access_id) const override {
        return client.icon(workspace, access_id);
    }
    Result<void> set_favorite(const api::Client& client, std::string_view workspace, std::string_view access_id,
                              bool favorite) const override {
        return favorite ? client.favorite(workspace, access_id) : client.unfavorite(workspace, access_id);
    }
    Result<std::optional<std::vector<api::credential::StoredCredential>>> list_credentials(
        const api::Client& client, std::string_view workspace) const override {
        return client.list_credentials(workspace);
    }
    Result<void> set_connection_credential(const api::Client& client, std::string_view workspace,
                                           std::string_view access_id, std::string_view credential_id) const override {
        return client.set_connection_credential(workspace, access_id, credential_id);
    }
    Result<api::credential::SavedCredential> change_credential_password(const api::Client& client,
                                                                        std::string_view workspace,
                                                                        std::string_view username,
                                                                        std::string_view domain,
                                                                        const SecretString& password) const override {
        return client.change_credential_password(workspace, username, domain, password);
    }
    Result<api::credential::SavedCredential> import_credential_key(const api::Client& client,
                                                                   std::string_view workspace,
                                                                   std::string_view username,
                                                                   const SecretString& private_key,
                                                                   const SecretString& passphrase) const override {
        return client.import_credential_key(workspace, username, private_key, passphrase);
    }
    Result<api::credential::SavedCredential> generate_credential(const api::Client& client, std::string_view workspace,
                                                                 std::string_view username) const override {
        return client.generate_credential(workspace, username);
    }
    Result<void> remove_credential(const api::Client& client, std::string_view workspace,
                                   std::string_view credential_id) const override {
        return client.remove_credential(workspace, credential_id);
    }
};

class CoreBrowserLogin final : public BrowserLogin {
public:
    CoreBrowserLogin(identity::PendingLogin pending, std::shared_ptr<platform::Keychain> keychain,
                     std::shared_ptr<platform::Browser> browser)
        : auth_url_(pending.auth_url.href()),
          stop_(pending.stopper()),
          pending_(std::move(pending)),
          keychain_(std::move(keychain)),
          browser_(std::move(browser)) {}

    std::string auth_url() const override { return auth_url_; }

    Result<std::string> finish(const Config& config) override {
        identity::Session session = OMB_TRY(std::move(pending_).finish(config, *keychain_, *browser_));
        return std::move(session.access_token);
    }

    void cancel() override { stop_.stop(); }

private:
    const std::string auth_url_;
    const identity::ListenerStop stop_;
    identity::PendingLogin pending_;
    std::shared_ptr<platform::Keychain> keychain_;
    std::shared_ptr<platform::Browser> browser_;
};

// What the icons of a catalog may keep of the application's memory, beyond what the state holds of
// them anyway: about 3,000 icons of a few kilobytes.
constexpr std::size_t icon_cache_bytes = 32 * 1024 * 1024;

// Each icon drawn by a worker, once per digest; the PNG is written here, from the worker's pixels.
std::function<std::optional<state::ItemIcon>(api::Icon)> drawn_icons(std::filesystem::path program) {
    auto workers = std::make_shared<IconWorkers>(std::move(program), icon_workers_at_once);
    auto cache = std::make_shared<IconCache>(icon_cache_bytes);
    return [workers, cache](api::Icon icon) {
        return cache->get_or_draw(icon_digest(icon.bytes, icon.content_type), [&]() -> DrawnIcon {
            const std::optional<icons::Picture> picture = workers->draw(icon.bytes);
            std::optional<std::string> png = picture ? icons::encode_png(*picture) : std::nullopt;
            if (!png) return std::nullopt;
            return state::ItemIcon{.bytes = state::Shared<std::string>(std::move(*png)), .content_type = "image/png"};
        });
    };
}

}  // namespace

Services system_services(const platform::Services& services, std::filesystem::path icon_worker) {
    std::shared_ptr<platform::Keychain> keychain = services.keychain;
    std::shared_ptr<platform::Browser> browser = services.browser;
    std::shared_ptr<platform::TerminalEmulator> emulator = services.terminal_emulator;
    std::shared_ptr<const platform::Clock> clock = services.clock;
    return Services{
        .resume = [keychain](const Config& config) -> Result<std::string> {
            return OMB_TRY(identity::Session::resume(config, *keychain)).access_token;
        },
        .start_login = [keychain, browser](const Config& config) -> Result<std::unique_ptr<BrowserLogin>> {
            return std::make_unique<CoreBrowserLogin>(OMB_TRY(identity::start_login(config, *keychain)), keychain,
                                                      browser);
        },
        .logout = [keychain]() -> Result<void> {
            OMB_TRY(identity::logout(*keychain));
            return {};
        },
        .api = std::make_shared<const CoreApi>(),
        .launch_session = [keychain](const std::filesystem::path& program, const Config& config,
                                     session_launch::Destination destination,
                                     const std::optional<session_launch::WindowIdentity>& window,
                                     const api::connection::Logon& logon) -> Result<LaunchedProgram> {
            const auto session_program = platform::session_program_at(program);
            auto launched =
                OMB_TRY(session_launch::launch(*session_program, config, destination, window, logon, *keychain));
            return LaunchedProgram{std::move(launched.first_reply), std::move(launched.replies)};
        },
        .min_version_block =
            [clock](const Config& config, std::string_view running) {
                return update::min_version_block(config, running, clock->now());
            },
        .newer_version_available =
            [clock](const Config& config, std::string_view running) {
                return update::newer_version_available(config, running, clock->now());
            },
        .stage_update = [](const Config& config) { return update::stage_update(config); },
        .open_terminal =
            [emulator](std::string_view access_id, std::string_view workspace) {
                return terminal_opener::open(*emulator, terminal_opener::command_line_program(), access_id, workspace);
            },
        .normalise_icon = drawn_icons(std::move(icon_worker)),
        .sleep_for = [clock](std::chrono::seconds duration) { clock->sleep_for(duration); },
        .start_thread = [](std::move_only_function<void()> job) -> Result<void> {
            try {
                std::thread(std::move(job)).detach();
            } catch (const std::system_error& refused) {
                return fail(refused.what());
            }
            return {};
        },
    };
}

}  // namespace ombrivale::runtime
