#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "interface/shell_event.h"
#include "interface/snapshot.h"
#include "runtime/observer.h"
#include "runtime/services.h"

// The runtime's world made of fakes: a recording observer, a service API, a login, a session
// program, an update service and a clock that the test drives, and real threads that the test can
// have refused. Everything is owned through shared pointers, since the runtime's detached workers
// may outlive a test.
namespace ombrivale::runtime::fakes {

// Generous: conditions normally hold within milliseconds; this only ends a test that hangs.
inline constexpr std::chrono::seconds patience{20};

using Delivery = std::variant<interface::Snapshot, interface::ShellEvent>;

// What the observer was given, in order, and whether the runtime has let it go.
class Journal {
public:
    void add(Delivery delivery);
    void mark_released();

    std::vector<Delivery> deliveries() const;
    std::vector<interface::Snapshot> snapshots() const;
    // Waits until `done` holds for the deliveries so far.
    bool wait_until(const std::function<bool(const std::vector<Delivery>&)>& done) const;
    // The first snapshot at or after delivery `from` for which `matches` holds, once it arrives.
    std::optional<interface::Snapshot> wait_snapshot(const std::function<bool(const interface::Snapshot&)>& matches,
                                                     std::size_t from = 0) const;
    // The same snapshot's place among the deliveries.
    std::optional<std::size_t> wait_position(const std::function<bool(const interface::Snapshot&)>& matches,
                                             std::size_t from = 0) const;
    // What came right after the first `event` at or after delivery `from`, once it has come.
    std::optional<Delivery> after(interface::ShellEvent event, std::size_t from) const;
    std::size_t size() const;
    bool wait_released() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Delivery> deliveries_;
    bool released_ = false;
};

class RecordingObserver final : public CatalogObserver {
public:
    explicit RecordingObserver(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    ~RecordingObserver() override { journal_->mark_released(); }
    void on_snapshot(interface::Snapshot snapshot) override { journal_->add(std::move(snapshot)); }
    void on_event(interface::ShellEvent event) override { journal_->add(event); }

private:
    std::shared_ptr<Journal> journal_;
};

// One call of the fake service API: its name, the bearer token and its arguments.
struct ApiCall {
    std::string name;
    std::string token;
    std::vector<std::string> args;
    bool operator==(const ApiCall&) const = default;
};

// Answers every call of the API from a handler the test may replace; a token it does not accept
// is refused as an expired login, as the service answers 401.
class FakeApi final : public ServiceApi {
public:
    struct Handlers {
        std::function<Result<api::Context>()> context;
        std::function<Result<std::vector<api::Access>>(const std::string& workspace)> catalog;
        std::function<Result<std::optional<api::Icon>>(const std::string& workspace, const std::string& id)> icon;
        std::function<Result<void>(const std::string& workspace, const std::string& id, bool favorite)> set_favorite;
        std::function<Result<std::optional<std::vector<api::credential::StoredCredential>>>(const std::string&)>
            list_credentials;
        std::function<Result<void>()> set_connection_credential;
        std::function<Result<api::credential::SavedCredential>()> save_credential;
        std::function<Result<void>()> remove_credential;
    };

    FakeApi();

    void accept_tokens(std::set<std::string> tokens);
    // Changes the handlers under the fake's lock, so workers never see one half-replaced.
    void change(const std::function<void(Handlers&)>& edit);
    std::vector<ApiCall> calls() const;
    std::vector<ApiCall> calls_of(std::string_view name) const;
    // Waits until `count` calls of this name have been made.
    bool wait_calls(std::string_view name, std::size_t count) const;

    Result<api::Context> context(const api::Client& client) const override;
    Result<std::vector<api::Access>> catalog(const api::Client& client, std::string_view workspace) const override;
    Result<std::optional<api::Icon>> icon(const api::Client& client, std::string_view workspace,
                                          std::string_view access_id) const override;
    Result<void> set_favorite(const api::Client& client, std::string_view workspace, std::string_view access_id,
                              bool favorite) const override;
    Result<std::optional<std::vector<api::credential::StoredCredential>>> list_credentials(
        const api::Client& client, std::string_view workspace) const override;
    Result<void> set_connection_credential(const api::Client& client, std::string_view workspace,
                                           std::string_view access_id, std::string_view credential_id) const override;
    Result<api::credential::SavedCredential> change_credential_password(const api::Client& client,
                                                                        std::string_view workspace,
                                                                        std::string_view username,
                                                                        std::string_view domain,
                                                                        const SecretString& password) const override;
    Result<api::credential::SavedCredential> import_credential_key(const api::Client& client,
                                                                   std::string_view workspace,
                                                                   std::string_view username,
                                                                   const SecretString& private_key,
                                                                   const SecretString& passphrase) const override;
    Result<api::credential::SavedCredential> generate_credential(const api::Client& client, std::string_view workspace,
                                                                 std::string_view username) const override;
    Result<void> remove_credential(const api::Client& client, std::string_view workspace,
                                   std::string_view credential_id) const override;

private:
    // Records the call, refuses a token it does not accept, else asks the handler `pick` chooses.
    template <class Pick>
    auto answer(std::string name, const api::Client& client, std::vector<std::string> args, Pick pick) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable called_;
    Handlers handlers_;
    std::set<std::string> accepted_{"token-1"};
    mutable std::vector<ApiCall> calls_;
};

// The answer of a scripted session program: its first reply and the lines that follow it.
struct ProgramScript {
    session_launch::Reply first_reply{"ok", "", std::nullopt};
    std::vector<std::string> later_lines;
    // The program could not be started: the outermost message, over the system's.
    std::optional<std::string> start_failure;
};

ProgramScript replying(std::string status, std::string message = "", std::vector<std::string> later_lines = {});
ProgramScript unstartable(std::string failure);

struct LaunchRecord {
    std::string program;
    std::string workspace;
    std::string access_id;
    std::optional<session_launch::WindowIdentity> window;
    // The logon as the program's request line carries it (a typed password included).
    std::string logon;
};

// The whole world; `services()` is what the runtime receives.
class FakeWorld : public std::enable_shared_from_this<FakeWorld> {
public:
    FakeWorld();
    Services services();

    std::shared_ptr<FakeApi> api = std::make_shared<FakeApi>();

    // --- session ---
    void set_resume(std::function<Result<std::string>()> resume);
    int resumes() const;
    // The browser logins started so far; each waits until completed or cancelled.
    void refuse_login_start(std::optional<std::string> error);
    std::size_t logins_started() const;
    bool login_cancelled(std::size_t index) const;
    void complete_login(std::size_t index, Result<std::string> outcome);
    void set_logout(Result<void> outcome);
    int logouts() const;

    // --- session program ---
    void script_program(ProgramScript script);
    std::vector<LaunchRecord> launches() const;

    // --- updates and the desktop ---
    void set_versions(std::optional<std::string> minimum, std::optional<std::string> newer);
    void set_staging(Result<void> outcome);
    int stagings() const;
    void set_terminal(Result<void> outcome);
    std::vector<std::pair<std::string, std::string>> terminals() const;

    // --- time and threads ---
    // Lets one pending sleep of the ticker end, as if its 900 s had passed.
    void pass_time();
    std::vector<std::chrono::seconds> sleeps() const;
    // Waits until the ticker has begun this many sleeps.
    bool wait_sleeps(std::size_t count) const;
    void refuse_threads(bool refuse);
    int threads_started() const { return threads_started_; }
    // Ends every wait the fakes hold, so no worker or ticker outlives the test for long.
    void release();

private:
    struct Login;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::function<Result<std::string>()> resume_;
    int resumes_ = 0;
    std::optional<std::string> login_start_failure_;
    std::vector<std::shared_ptr<Login>> logins_;
    Result<void> logout_;
    int logouts_ = 0;
    ProgramScript program_;
    std::vector<LaunchRecord> launches_;
    std::optional<std::string> minimum_;
    std::optional<std::string> newer_;
    Result<void> staging_;
    int stagings_ = 0;
    Result<void> terminal_;
    std::vector<std::pair<std::string, std::string>> terminals_;
    std::vector<std::chrono::seconds> sleeps_;
    int passes_ = 0;
    bool released_ = false;
    std::atomic<bool> refuse_threads_{false};
    std::atomic<int> threads_started_{0};
};

api::Access online_access(std::string id, std::string name, api::ConnectionKind kind, bool with_icon);
// The default catalog of workspace "acme": a desktop with a bound credential and an icon, an
// application with an icon, and a terminal without one.
std::vector<api::Access> acme_catalog();
api::credential::StoredCredential password_credential(std::string id, std::string username, std::string domain);

// Every access a snapshot shows, once each, in the order of its sections.
std::vector<interface::AccessItem> shown_items(const interface::Snapshot& snapshot);
std::optional<interface::AccessItem> shown_item(const interface::Snapshot& snapshot, std::string_view id);
std::size_t icons_shown(const interface::Snapshot& snapshot);
// The access is shown, with its favourite mark as given; false while it is not shown at all.
bool shows_favorite(const interface::Snapshot& snapshot, std::string_view id, bool favorite);
bool is_ready(const interface::Snapshot& snapshot);
// The default catalog shown, with both its icons.
bool is_ready_with_icons(const interface::Snapshot& snapshot);

template <class Case, class Status>
bool is(const Status& status) {
    return std::holds_alternative<Case>(status.value);
}

}  // namespace ombrivale::runtime::fakes
