// The runtime against the real core end to end: the stand-in identity provider and service, the
// stand-in session program and browser, the stand-in terminal emulator, and a login kept in the
// session's real keychain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "identity/stored.h"
#include "runtime_fixture.h"
#include "support/program_run.h"
#include "support/shell_stand_ins.h"
#include "support/signed_in_stand_ins.h"
#include "support/wait.h"
#include "update/staging.h"
#include "update/version_info.h"
#include "vault/vault.h"

namespace ombrivale::runtime {
namespace {

namespace fs = std::filesystem;
using fakes::is;
using interface::Snapshot;
using nlohmann::json;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

bool shows(const Snapshot& s, std::string_view workspace) {
    // The catalog of `workspace` is ready and has sections. Its icons may still be loading.
    return fakes::is_ready(s) && s.currentWorkspace && s.currentWorkspace->alias == workspace && !s.sections.empty();
}

// The credential prompt of that access, when it is the one open. A prompt of another access, or an
// earlier snapshot of the same one, can still be delivered after a later action was dispatched.
const interface::CredentialDialog* prompt_of(const Snapshot& s, std::string_view access_id) {
    // The pointer points into `s` and is valid only while that snapshot lives.
    return s.credentialDialog && s.credentialDialog->accessId == access_id ? &*s.credentialDialog : nullptr;
}

// The threads a runtime started that are still running. A worker nobody waited for (the update
// check, or the resume of a test that only waits for its update) would otherwise outlive its test
// and read the environment (the data directory, the certificates) while the next test of the
// process sets its own.
class RuntimeThreads {
public:
    // The services with their threads counted, and the ticker's sleep cut short by `end`.
    Services tracked(Services services) const {
        // Wraps the real start_thread so every thread is counted for end().
        services.start_thread = [count = count_, start = std::move(services.start_thread)](
                                    std::move_only_function<void()> job) -> Result<void> {
            // Counted before the thread starts, so end() can never see zero between the start and
            // the job running.
            count->change(+1);
            auto started = start([count, job = std::move(job)]() mutable {
                job();
                // The job is destroyed before the count drops, so what it holds is released before
                // end() can return.
                job = nullptr;
                count->change(-1);
            });
            // A thread that failed to start never runs the job, so its count is taken back here.
            if (!started) count->change(-1);
            return started;
        };
        // The ticker's sleep waits on the same condition and returns early once `ending` is set.
        // The predicate keeps count changes from cutting it short.
        services.sleep_for = [count = count_](std::chrono::seconds duration) {
            std::unique_lock lock(count->mutex);
            count->changed.wait_for(lock, duration, [&] { return count->ending; });
        };
        return services;
    }

    // Wakes the ticker, which then finds the runtime gone and ends, and waits for every thread.
    bool end() const {
        // Sets `ending`, wakes every sleeper, then waits up to give_up_after for the count to
        // reach zero. False means a thread still runs.
        std::unique_lock lock(count_->mutex);
        count_->ending = true;
        count_->changed.notify_all();
        return count_->changed.wait_for(lock, testing::give_up_after, [&] { return count_->running == 0; });
    }

private:
    struct Count {
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0;
        bool ending = false;

        void change(int by) {
            std::lock_guard lock(mutex);
            running += by;
            changed.notify_all();
        }
    };
    // Shared with the threads, which may outlive a test that failed to end them.
    std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

class RuntimeRealKeyring : public testing::SignedInStandIns, protected fakes::ObservedRuntime {
protected:
    void TearDown() override {
        stop_runtime();
        EXPECT_TRUE(threads_.end()) << "a thread of the runtime still runs";
        SignedInStandIns::TearDown();
    }

    void start(Services services = system_services(platform::system_services(), OMBRIVALE_ICON_WORKER)) {
        start_runtime(Config::make(service_->base_url(), issuer_).value(), OMBRIVALE_SESSION_STUB,
                      threads_.tracked(std::move(services)));
    }
    Snapshot wait_ready(std::string_view workspace = "acme") const {
        // Two shown icons means both catalog icons have come back from the worker.
        return wait_for([&](const Snapshot& s) { return shows(s, workspace) && fakes::icons_shown(s) == 2; });
    }

    static std::vector<testing::RecordedRequest> service_requests() {
        std::vector<testing::RecordedRequest> found;
        for (const json& entry : json::parse(service_->call("GET", "/__control/requests")))
            found.push_back({entry["method"], entry["path"], entry["query"], entry["headers"], entry["body"]});
        return found;
    }
    static std::vector<std::string> bearers_of(std::string_view path) {
        std::vector<std::string> bearers;
        for (const auto& request : service_requests())
            if (request.path == path) bearers.push_back(request.headers.at("authorization"));
        return bearers;
    }
    static json provider_requests() { return json::parse(idp_->call("GET", "/__control/requests")); }
    // Counts provider requests that succeeded and whose form holds the value refresh_token exactly
    // once.
    static std::size_t refreshes() {
        std::size_t count = 0;
        for (const json& request : provider_requests())
            if (std::ranges::count(request["form"], "refresh_token") == 1 && request["status"] == 200) ++count;
        return count;
    }

    fs::path data_dir() const { return home_.path() / "config" / "ombrivale"; }

    RuntimeThreads threads_;
    TempDir sessions_;
    // The session stub writes each request it gets to `<access id>.json` in this folder.
    ScopedEnv sessions_env_{"OMBRIVALE_SESSION_STUB_RECORD", sessions_.path().string()};
    // Portuguese is selected, which the expected texts assume.
    ScopedEnv language_{"LANGUAGE", "pt_BR"};
};

TEST_F(RuntimeRealKeyring, AStoredLoginIsResumedIntoTheCatalogWithItsIcons) {
    start();
    const Snapshot ready = wait_ready();
    // The very first snapshot is loading, before the stored login is resumed.
    EXPECT_TRUE(is<interface::Status::loading>(journal_->snapshots().front().status));
    EXPECT_EQ(ready.user.name, "Ana Souza");
    for (const char* id : {"win-desk", "erp-app"}) {
        SCOPED_TRACE(id);
        const auto item = fakes::shown_item(ready, id);
        ASSERT_TRUE(item && item->icon);
        EXPECT_EQ(item->icon->mime, "image/png");
        // The worker turns each served icon into PNG data.
        EXPECT_TRUE(item->icon->data->starts_with("\x89PNG"));
    }
    // Every call carried the one token the resume brought.
    const auto bearers = bearers_of("/api/v1/workspaces/acme/catalog");
    ASSERT_EQ(bearers.size(), 1u);
    EXPECT_THAT(bearers_of("/api/v1/workspaces/acme/connections/win-desk/icon"), ::testing::ElementsAre(bearers[0]));
    EXPECT_THAT(bearers_of("/api/v1/me/context"), ::testing::ElementsAre(bearers[0]));
}

TEST_F(RuntimeRealKeyring, AnExpiredAccessTokenIsAnsweredByOneResumeAndOneRetry) {
    start();
    wait_ready();
    const std::string used = bearers_of("/api/v1/workspaces/acme/catalog").back();
    // The token ends now, while the stored login stays good: the service refuses it from here on.
    idp_->call("POST", "/__control/expire-access-tokens");
    const std::size_t refreshed = refreshes();
    const std::size_t from = mark();
    dispatch(state::Action::RefreshPressed{});
    // The loading index after the refresh starts the next wait, so the ready snapshot from before
    // the refresh cannot match.
    const std::size_t loading =
        wait_index([](const Snapshot& s) { return is<interface::Status::loading>(s.status); }, from);
    wait_for([](const Snapshot& s) { return shows(s, "acme") && fakes::icons_shown(s) == 2; }, loading);
    const auto bearers = bearers_of("/api/v1/workspaces/acme/catalog");
    // Three catalog calls: the first load, the refusal with the expired token, and the retry with
    // a new one.
    ASSERT_EQ(bearers.size(), 3u);
    EXPECT_EQ(bearers[1], used);
    EXPECT_NE(bearers[2], used);
    // The refusal cost exactly one refresh at the provider.
    EXPECT_EQ(refreshes(), refreshed + 1);
}

TEST_F(RuntimeRealKeyring, ALoginTheProviderEndedSignsOut) {
    start();
    wait_ready();
    // With the grants revoked, the refresh fails and the runtime signs out instead of retrying.
    idp_->call("POST", "/__control/revoke-grants");
    dispatch(state::Action::RefreshPressed{});
    const Snapshot out = wait_for([](const Snapshot& s) { return is<interface::Status::loggedOut>(s.status); });
    EXPECT_TRUE(out.sections.empty());
    // The user shown is reset to an empty one.
    EXPECT_EQ(out.user, api::User{});
}

TEST_F(RuntimeRealKeyring, ABrowserLoginAndALogout) {
    // With the keychain cleared there is no stored login, so the start ends signed out.
    ASSERT_TRUE(vault::clear(*keychain_));
    start();
    wait_for([](const Snapshot& s) { return is<interface::Status::loggedOut>(s.status); });
    dispatch(state::Action::LoginPressed{});
    const Snapshot waiting = wait_for([](const Snapshot& s) {
        const auto* in = std::get_if<interface::Status::loggingIn>(&s.status.value);
        return in && in->url;
    });
    EXPECT_THAT(*std::get<interface::Status::loggingIn>(waiting.status.value).url,
                ::testing::StartsWith(issuer_ + "/protocol/openid-connect/auth?"));
    wait_ready();
    ASSERT_TRUE(identity::load_stored(*keychain_).value().has_value());

    const std::size_t from = mark();
    dispatch(state::Action::LogoutPressed{});
    const Snapshot out = wait_for([](const Snapshot& s) { return is<interface::Status::loggedOut>(s.status); }, from);
    // A logout the user asked for shows no notice.
    EXPECT_EQ(out.notice, std::nullopt);
    EXPECT_FALSE(identity::load_stored(*keychain_).value().has_value());
    EXPECT_TRUE(std::ranges::any_of(provider_requests(), [](const json& r) {
        return r["path"].get<std::string>().ends_with("/protocol/openid-connect/logout");
    }));
}

TEST_F(RuntimeRealKeyring, AWorkspaceSwitchShowsItsCatalogAndIsRemembered) {
    start();
    wait_ready();
    dispatch(state::Action::WorkspaceSelected{.alias = "labs"});
    const Snapshot labs = wait_for([](const Snapshot& s) { return shows(s, "labs"); });
    EXPECT_TRUE(fakes::shown_item(labs, "lab-1"));
    // The chosen workspace is written to state.json in the data folder.
    const json saved = json::parse(read_file(data_dir() / "state.json"));
    EXPECT_EQ(saved["workspace"], "labs");
}

TEST_F(RuntimeRealKeyring, LaunchesThroughTheSessionProgramAndFollowsItsLaterLines) {
    start();
    wait_ready();
    const auto request_of = [&](const std::string& id) {
        const json record = json::parse(read_file(sessions_.path() / (id + ".json")));
        // The stub's record holds the request as a JSON string, so it is parsed a second time.
        return json::parse(record["request"].get<std::string>());
    };

    // The bound credential; the session then reports the credential it settled on, and asks for another.
    ScopedEnv desk("OMBRIVALE_SESSION_STUB_SCRIPT_win-desk",
                   "read\nreply {\"logon\":\"ok\"}\n"
                   "reply {\"logon\":\"ok\",\"credential\":{\"id\":\"cred-2\",\"username\":\"deploy\"}}\n"
                   "reply {\"logon\":\"credential_required\"}");
    dispatch(state::Action::AccessClicked{.id = "win-desk"});
    const Snapshot asked = wait_for([](const Snapshot& s) {
        const auto* prompt = prompt_of(s, "win-desk");
        return prompt && prompt->error;
    });
    // The prompt names the identity this launch connected as, not the credential the session
    // reported.
    EXPECT_EQ(asked.credentialDialog->username, "ana");
    EXPECT_EQ(asked.credentialDialog->domain, "ACME");
    const json stored = request_of("win-desk");
    EXPECT_EQ(stored["credentialId"], "cred-1");
    EXPECT_EQ(stored["kind"], "rdp");
    // The request to the session program carries a grant alongside the credential id.
    EXPECT_TRUE(stored.contains("grant"));
    dispatch(state::Action::CredentialCancelled{});

    // A typed credential, which the remote computer refuses: the prompt comes back with it.
    ScopedEnv app("OMBRIVALE_SESSION_STUB_SCRIPT_erp-app", "read\nreply {\"logon\":\"credential_rejected\"}");
    dispatch(state::Action::AccessClicked{.id = "erp-app"});
    // Its list of stored credentials is in: arriving later, it would choose one over the typed credential.
    wait_for([](const Snapshot& s) {
        const auto* prompt = prompt_of(s, "erp-app");
        return prompt && prompt->stored;
    });
    for (state::Action action :
         {state::Action(state::Action::CredentialSelected{.credential_id = std::nullopt}),
          state::Action(state::Action::CredentialUsernameChanged{.value = "bob"}),
          state::Action(state::Action::CredentialPasswordChanged{.value = state::SecretText("senha 1")}),
          state::Action(state::Action::CredentialStoreToggled{.store = false})})
        dispatch(std::move(action));
    dispatch(state::Action::CredentialSubmitted{});
    const Snapshot refused = wait_for([](const Snapshot& s) {
        const auto* prompt = prompt_of(s, "erp-app");
        return prompt && prompt->error;
    });
    EXPECT_EQ(refused.credentialDialog->username, "bob");
    const json typed = request_of("erp-app");
    EXPECT_EQ(typed["username"], "bob");
    EXPECT_EQ(typed["password"], "senha 1");
    EXPECT_EQ(typed["store"], false);
}

TEST_F(RuntimeRealKeyring, AnUpdateCheckStagesANewerBuild) {
    TempDir release;
    const auto shell = [&](const std::string& command) {
        // The folder comes in as $0, so the commands run inside it.
        const auto ran =
            testing::run_program("/bin/sh", {"-c", "cd \"$0\" && " + command, release.path().string()}, release.path());
        EXPECT_EQ(ran.status, 0) << testing::describe(ran);
        return read_file(release.path() / "stdout");
    };
    // Makes a P-256 key and an image of 4,096 random bytes to sign.
    shell("openssl ecparam -name prime256v1 -genkey -noout -out key.pem && head -c 4096 /dev/urandom > image");
    // The public key in DER, as base64 on one line, the form stage_update is given.
    const std::string public_key = shell("openssl pkey -in key.pem -pubout -outform DER | base64 -w0");
    const std::string signature = shell("openssl dgst -sha256 -sign key.pem image | base64 -w0");
    // The hex digest alone, with its trailing newline removed.
    const std::string sha256 = shell("sha256sum image | cut -d' ' -f1 | tr -d '\\n'");
    // The service offers 0.8.0 for this platform, above a minimum of 0.7.0, and serves the image
    // at its download URL.
    set_fixture({{"images", {{"/downloads/ombrivale-0.8.0.squashfs", {{"file", (release.path() / "image").string()}}}}},
                 {"version",
                  {{"minVersion", "0.7.0"},
                   {"platforms",
                    {{std::string(update::platform_key),
                      {{"version", "0.8.0"},
                       {"sha256", sha256},
                       {"signature", signature},
                       {"downloadUrl", service_->base_url() + "/downloads/ombrivale-0.8.0.squashfs"}}}}}}}});

    Services services = system_services(platform::system_services(), OMBRIVALE_ICON_WORKER);
    // Staging checks the signature against the test key made above.
    services.stage_update = [public_key](const Config& config) { return update::stage_update(config, public_key); };
    start(std::move(services));
    const Snapshot staged = wait_for([](const Snapshot& s) { return s.updateNotice && s.updateNotice->downloaded; });
    EXPECT_EQ(staged.updateNotice,
              (state::UpdateNotice{.version = "0.8.0", .mandatory = false, .downloading = false, .downloaded = true}));
    // The staged file is byte for byte the served image.
    EXPECT_EQ(read_file(update::staged_image_path().value()), read_file(release.path() / "image"));
    // A pending-update marker is left in the data folder.
    EXPECT_TRUE(fs::exists(data_dir() / "update-pending.json"));
}

TEST_F(RuntimeRealKeyring, ATerminalAccessOpensInTheTerminalEmulator) {
    const fs::path log = home_.path() / "terminal.log";
    ScopedEnv terminal_log("OMBRIVALE_TEST_TERMINAL_LOG", log.string());
    start();
    wait_ready();
    dispatch(state::Action::AccessClicked{.id = "srv-linux"});
    // Waits until the emulator has recorded its two arguments.
    ASSERT_TRUE(testing::wait_until([&] { return testing::recorded_arguments(log).size() == 2; }));
    const auto arguments = testing::recorded_arguments(log);
    EXPECT_EQ(arguments[0], "-e");
    // The second argument is a script file that runs connect with the workspace and access id
    // quoted.
    EXPECT_THAT(read_file(arguments[1]), ::testing::HasSubstr(" connect --workspace 'acme' -- 'srv-linux'\n"));
}

}  // namespace
}  // namespace ombrivale::runtime
