/*
 * Implements the test doubles the runtime tests drive: a journal that records and waits on what
 * the observer receives, a service API that answers from replaceable handlers, and a world whose
 * services() gives the runtime closures for login, session launch, updates, terminals, sleeping
 * and threads. Each fake guards its state with its own mutex and wakes waiters through a condition
 * variable notified after the lock is dropped. Every timed wait gives up after patience. Tests
 * configure the fakes through setters, run the runtime against services(), then read or wait on
 * what was recorded; release() ends the world's blocking waits so detached workers can finish.
 */
#include "fake_world.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "api/secret_body.h"
#include "error/login_required.h"
#include "fs/descriptor.h"
#include "support/log_capture.h"

namespace ombrivale::runtime::fakes {

namespace {
// Every test of this binary reads the log from the capture, installed before anything else (a
// Catalog's own log set-up included) could install the log file.
[[maybe_unused]] const bool log_captured = (testing::LogCapture::instance(), true);
}  // namespace

// --- Journal ---

void Journal::add(Delivery delivery) {
    {
        std::lock_guard lock(mutex_);
        deliveries_.push_back(std::move(delivery));
    }
    // Notifying after the scope ends lets woken waiters take the mutex at once; every waiter
    // re-checks its predicate, so nothing is lost by unlocking first.
    changed_.notify_all();
}

// RecordingObserver's destructor calls this, so wait_released tells a test that the runtime has
// dropped its observer.
void Journal::mark_released() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

// Returns a copy, so callers can inspect it without holding the lock while the runtime keeps
// appending.
std::vector<Delivery> Journal::deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
}

// Filters the copy from deliveries(), dropping shell events and keeping snapshot order; no lock is
// held during the scan.
std::vector<interface::Snapshot> Journal::snapshots() const {
    std::vector<interface::Snapshot> found;
    for (const Delivery& delivery : deliveries())
        if (const auto* snapshot = std::get_if<interface::Snapshot>(&delivery)) found.push_back(*snapshot);
    return found;
}

// The predicate runs with the journal's mutex held, so `done` must not call another Journal
// method: it would lock the same mutex again and deadlock. Returns false if `done` still fails
// after patience (20 s).
bool Journal::wait_until(const std::function<bool(const std::vector<Delivery>&)>& done) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return done(deliveries_); });
}

std::optional<std::size_t> Journal::wait_position(const std::function<bool(const interface::Snapshot&)>& matches,
                                                  std::size_t from) const {
    std::optional<std::size_t> found;
    // The scan restarts at `from` on each wake-up; `found` keeps the first match and stays empty
    // if patience runs out. Example: deliveries [event, snapshot A, snapshot B], from 1, and a
    // matcher true for both give 1.
    wait_until([&](const std::vector<Delivery>& deliveries) {
        for (std::size_t at = from; at < deliveries.size(); ++at) {
            const auto* snapshot = std::get_if<interface::Snapshot>(&deliveries[at]);
            if (snapshot && matches(*snapshot)) {
                found = at;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::optional<interface::Snapshot> Journal::wait_snapshot(
    const std::function<bool(const interface::Snapshot&)>& matches, std::size_t from) const {
    const std::optional<std::size_t> at = wait_position(matches, from);
    if (!at) return std::nullopt;
    // Locks again to copy the snapshot. Deliveries are only appended, never removed or reordered,
    // so the index found under the earlier lock still names the same element.
    std::lock_guard lock(mutex_);
    return std::get<interface::Snapshot>(deliveries_[*at]);
}

std::optional<Delivery> Journal::after(interface::ShellEvent event, std::size_t from) const {
    std::optional<Delivery> next;
    wait_until([&](const std::vector<Delivery>& deliveries) {
        // `at + 1 < size` only considers events that already have a successor, so an event that
        // comes last keeps the wait going until the next delivery. Example: [S0, E, S1] with from
        // 0 yields S1; [S0, E] alone yields nothing after patience.
        for (std::size_t at = from; at + 1 < deliveries.size(); ++at) {
            // Wrapping the event in a Delivery compares through the variant's ==, which is false
            // whenever the delivery holds a snapshot.
            if (deliveries[at] == Delivery(event)) {
                next = deliveries[at + 1];
                return true;
            }
        }
        return false;
    });
    return next;
}

std::size_t Journal::size() const {
    std::lock_guard lock(mutex_);
    return deliveries_.size();
}

// Waits for the flag that mark_released sets; false after patience.
bool Journal::wait_released() const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return released_; });
}

// --- FakeApi ---

api::Access online_access(std::string id, std::string name, api::ConnectionKind kind, bool with_icon) {
    api::Access access;
    // icon_url is built from id before the next line moves id out, so these two lines must keep
    // this order. With an icon, id "erp" gives "/icons/erp".
    access.icon_url = with_icon ? std::optional("/icons/" + id) : std::nullopt;
    access.id = std::move(id);
    access.name = std::move(name);
    access.type = kind;
    access.online = true;
    return access;
}

std::vector<api::Access> acme_catalog() {
    api::Access desk = online_access("desk", "Área de trabalho", api::ConnectionKind::Desktop, true);
    // The desktop's bound credential cred-1 is the single credential that the default
    // list_credentials handler returns.
    desk.credential = api::CredentialRef{.id = "cred-1", .username = "ana", .domain = "ACME"};
    return {desk, online_access("erp", "ERP", api::ConnectionKind::App, true),
            online_access("shell", "Servidor", api::ConnectionKind::Terminal, false)};
}

api::credential::StoredCredential password_credential(std::string id, std::string username, std::string domain) {
    api::credential::StoredCredential credential;
    credential.id = std::move(id);
    credential.username = std::move(username);
    credential.domain = std::move(domain);
    return credential;
}

// Defaults: context lists two workspaces, acme with a name and labs without one; catalog answers
// acme and labs and fails for any other workspace; icon echoes the access id into an SVG body; the
// credential handlers all succeed, and save_credential yields cred-9 for ana.
FakeApi::FakeApi() {
    handlers_.context = [] {
        return Result<api::Context>(
            api::Context{{"Ana Souza", "ana@example.com"}, {{"acme", "Acme", true}, {"labs", std::nullopt, true}}});
    };
    handlers_.catalog = [](const std::string& workspace) -> Result<std::vector<api::Access>> {
        if (workspace == "acme") return acme_catalog();
        if (workspace == "labs")
            return std::vector<api::Access>{online_access("lab", "Laboratório", api::ConnectionKind::Desktop, false)};
        return fail("Workspace \"" + workspace + "\" não encontrado ou sem acesso.");
    };
    handlers_.icon = [](const std::string&, const std::string& id) -> Result<std::optional<api::Icon>> {
        // The body never starts with "broken", so FakeWorld's normalise_icon turns every default
        // icon into a shown one.
        return api::Icon{"<svg " + id + ">", "image/svg+xml"};
    };
    handlers_.set_favorite = [](const std::string&, const std::string&, bool) -> Result<void> { return {}; };
    handlers_.list_credentials =
        [](const std::string&) -> Result<std::optional<std::vector<api::credential::StoredCredential>>> {
        return std::vector<api::credential::StoredCredential>{password_credential("cred-1", "ana", "ACME")};
    };
    handlers_.set_connection_credential = []() -> Result<void> { return {}; };
    handlers_.save_credential = []() -> Result<api::credential::SavedCredential> {
        api::credential::SavedCredential saved;
        saved.id = "cred-9";
        saved.username = "ana";
        return saved;
    };
    handlers_.remove_credential = []() -> Result<void> { return {}; };
}

// Replaces the whole set; the default set holds only token-1, the token FakeWorld's default resume
// returns.
void FakeApi::accept_tokens(std::set<std::string> tokens) {
    std::lock_guard lock(mutex_);
    accepted_ = std::move(tokens);
}

// `edit` runs under the lock, so it must not call back into this FakeApi.
void FakeApi::change(const std::function<void(Handlers&)>& edit) {
    std::lock_guard lock(mutex_);
    edit(handlers_);
}

std::vector<ApiCall> FakeApi::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<ApiCall> FakeApi::calls_of(std::string_view name) const {
    std::vector<ApiCall> found;
    // calls() returns a copy, so moving matching entries out of it leaves the recorded calls
    // untouched.
    for (ApiCall& call : calls())
        if (call.name == name) found.push_back(std::move(call));
    return found;
}

bool FakeApi::wait_calls(std::string_view name, std::size_t count) const {
    std::unique_lock lock(mutex_);
    // Counts by projecting each call onto its name; refused calls count too, since answer records
    // them before checking the token.
    return called_.wait_for(lock, patience, [&] {
        return static_cast<std::size_t>(std::ranges::count(calls_, name, &ApiCall::name)) >= count;
    });
}

template <class Pick>
auto FakeApi::answer(std::string name, const api::Client& client, std::vector<std::string> args, Pick pick) const {
    // Recording, the token check and the handler copy happen under one lock, so a concurrent
    // change() or accept_tokens() lands wholly before or wholly after this call. The handler then
    // runs on the copy outside the lock, so it may block or call change() without deadlocking.
    Handlers handlers;
    bool accepted = false;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(name), client.token(), std::move(args)});
        accepted = accepted_.contains(client.token());
        handlers = handlers_;
    }
    called_.notify_all();
    using Answer = decltype(pick(handlers));
    // A refused call has already been recorded above, with its token, before it fails as an
    // expired login.
    if (!accepted) return Answer(fail(LoginRequired::expired()));
    return pick(handlers);
}

Result<api::Context> FakeApi::context(const api::Client& client) const {
    return answer("context", client, {}, [](const Handlers& h) { return h.context(); });
}

Result<std::vector<api::Access>> FakeApi::catalog(const api::Client& client, std::string_view workspace) const {
    // Copied into a std::string because both the handler and the recorded args take strings.
    const std::string ws(workspace);
    return answer("catalog", client, {ws}, [&](const Handlers& h) { return h.catalog(ws); });
}

Result<std::optional<api::Icon>> FakeApi::icon(const api::Client& client, std::string_view workspace,
                                               std::string_view access_id) const {
    const std::string ws(workspace), id(access_id);
    return answer("icon", client, {ws, id}, [&](const Handlers& h) { return h.icon(ws, id); });
}

Result<void> FakeApi::set_favorite(const api::Client& client, std::string_view workspace, std::string_view access_id,
                                   bool favorite) const {
    const std::string ws(workspace), id(access_id);
    // The recorded name tells favouriting from unfavouriting; the handler gets the flag as well.
    return answer(favorite ? "favorite" : "unfavorite", client, {ws, id},
                  [&](const Handlers& h) { return h.set_favorite(ws, id, favorite); });
}

Result<std::optional<std::vector<api::credential::StoredCredential>>> FakeApi::list_credentials(
    const api::Client& client, std::string_view workspace) const {
    const std::string ws(workspace);
    return answer("list_credentials", client, {ws}, [&](const Handlers& h) { return h.list_credentials(ws); });
}

Result<void> FakeApi::set_connection_credential(const api::Client& client, std::string_view workspace,
                                                std::string_view access_id, std::string_view credential_id) const {
    // The three ids are recorded, but the handler takes no arguments.
    return answer("set_connection_credential", client,
                  {std::string(workspace), std::string(access_id), std::string(credential_id)},
                  [](const Handlers& h) { return h.set_connection_credential(); });
}

Result<api::credential::SavedCredential> FakeApi::change_credential_password(const api::Client& client,
                                                                             std::string_view workspace,
                                                                             std::string_view username,
                                                                             std::string_view domain,
                                                                             const SecretString& password) const {
    // The password text goes into the recorded args, so tests can check what was sent. All three
    // credential-saving calls share the save_credential handler.
    return answer("change_credential_password", client,
                  {std::string(workspace), std::string(username), std::string(domain), std::string(password.view())},
                  [](const Handlers& h) { return h.save_credential(); });
}

Result<api::credential::SavedCredential> FakeApi::import_credential_key(const api::Client& client,
                                                                        std::string_view workspace,
                                                                        std::string_view username,
                                                                        const SecretString& private_key,
                                                                        const SecretString& passphrase) const {
    return answer("import_credential_key", client,
                  {std::string(workspace), std::string(username), std::string(private_key.view()),
                   std::string(passphrase.view())},
                  [](const Handlers& h) { return h.save_credential(); });
}

Result<api::credential::SavedCredential> FakeApi::generate_credential(const api::Client& client,
                                                                      std::string_view workspace,
                                                                      std::string_view username) const {
    return answer("generate_credential", client, {std::string(workspace), std::string(username)},
                  [](const Handlers& h) { return h.save_credential(); });
}

Result<void> FakeApi::remove_credential(const api::Client& client, std::string_view workspace,
                                        std::string_view credential_id) const {
    return answer("remove_credential", client, {std::string(workspace), std::string(credential_id)},
                  [](const Handlers& h) { return h.remove_credential(); });
}

ProgramScript replying(std::string status, std::string message, std::vector<std::string> later_lines) {
    ProgramScript script;
    // The third field of the reply is left empty; later_lines become what the launched program's
    // reader yields after this reply.
    script.first_reply = session_launch::Reply{std::move(status), std::move(message), std::nullopt};
    script.later_lines = std::move(later_lines);
    return script;
}

ProgramScript unstartable(std::string failure) {
    ProgramScript script;
    // Only start_failure is set; launch_session checks it before using anything else in the
    // script.
    script.start_failure = std::move(failure);
    return script;
}

// --- FakeWorld ---

struct FakeWorld::Login {
    std::string url;
    // Set by complete_login. Once it is set, finish returns it even if cancel has also run.
    std::optional<Result<std::string>> outcome;
    bool cancelled = false;
};

namespace {

// Adapts the two closures that start_login builds to the BrowserLogin interface; finish ignores
// the Config it is given.
class FakeBrowserLogin final : public BrowserLogin {
public:
    FakeBrowserLogin(std::string url, std::function<Result<std::string>()> finish, std::function<void()> cancel)
        : url_(std::move(url)), finish_(std::move(finish)), cancel_(std::move(cancel)) {}
    std::string auth_url() const override { return url_; }
    Result<std::string> finish(const Config&) override { return finish_(); }
    void cancel() override { cancel_(); }

private:
    std::string url_;
    std::function<Result<std::string>()> finish_;
    std::function<void()> cancel_;
};

}  // namespace

// By default every resume succeeds with token-1, which FakeApi accepts.
FakeWorld::FakeWorld() : resume_([] { return Result<std::string>("token-1"); }) {}

Services FakeWorld::services() {
    // shared_from_this requires the world to be owned by a std::shared_ptr already. Each closure
    // holds `self`, keeping the world alive for detached workers that outlive the test.
    auto self = shared_from_this();
    return Services{
        .resume =
            [self](const Config&) {
                // Counts the call and copies the function under the lock, then runs it unlocked,
                // so a test's resume may block or call set_resume.
                std::function<Result<std::string>()> resume;
                {
                    std::lock_guard lock(self->mutex_);
                    ++self->resumes_;
                    resume = self->resume_;
                }
                return resume();
            },
        .start_login = [self](const Config&) -> Result<std::unique_ptr<BrowserLogin>> {
            std::lock_guard lock(self->mutex_);
            // A refused start records no login, so logins_started stays unchanged.
            if (self->login_start_failure_) return fail(*self->login_start_failure_);
            auto login = std::make_shared<Login>();
            // Numbered by the logins started before it: the first is .../auth/0, the second
            // .../auth/1, matching the index that complete_login and login_cancelled take.
            login->url = "https://idp.test/auth/" + std::to_string(self->logins_.size());
            self->logins_.push_back(login);
            auto finish = [self, login]() -> Result<std::string> {
                std::unique_lock lock(self->mutex_);
                // Blocks the caller until the test completes or cancels this login or releases the
                // world. An outcome wins over cancellation; cancellation and release both fail
                // with the cancelled message.
                self->changed_.wait(lock, [&] { return login->outcome || login->cancelled || self->released_; });
                if (login->outcome) return *login->outcome;
                return fail("o login foi cancelado");
            };
            auto cancel = [self, login] {
                {
                    std::lock_guard lock(self->mutex_);
                    login->cancelled = true;
                }
                self->changed_.notify_all();
            };
            return std::make_unique<FakeBrowserLogin>(login->url, finish, cancel);
        },
        .logout = [self]() -> Result<void> {
            std::lock_guard lock(self->mutex_);
            ++self->logouts_;
            return self->logout_;
        },
        .api = api,
        .launch_session = [self](const std::filesystem::path& program, const Config&,
                                 session_launch::Destination destination,
                                 const std::optional<session_launch::WindowIdentity>& window,
                                 const api::connection::Logon& logon) -> Result<LaunchedProgram> {
            ProgramScript script;
            {
                std::lock_guard lock(self->mutex_);
                // The launch is recorded before start_failure is checked, so an unstartable
                // program still appears in launches().
                self->launches_.push_back({.program = program.string(),
                                           .workspace = std::string(destination.workspace),
                                           .access_id = std::string(destination.connection),
                                           .window = window,
                                           .logon = logon.json().value.dump()});
                script = self->program_;
            }
            if (script.start_failure)
                return fail(Error::msg("No such file or directory").context(*script.start_failure));
            int ends[2];
            // O_CLOEXEC keeps both ends of the pipe out of any program started through exec.
            if (::pipe2(ends, O_CLOEXEC) != 0) return fail("pipe");
            fs::UniqueFd reading(ends[0]);
            fs::UniqueFd writing(ends[1]);
            // All later lines are written now, before anything reads. `writing` closes when this
            // closure returns, so the reader gets the lines and then end of file.
            for (const std::string& line : script.later_lines) {
                const std::string text = line + "\n";
                if (::write(writing.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                    return fail("pipe");
            }
            return LaunchedProgram{script.first_reply, session_launch::LineReader(std::move(reading))};
        },
        .min_version_block =
            [self](const Config&, std::string_view) {
                std::lock_guard lock(self->mutex_);
                return self->minimum_;
            },
        .newer_version_available =
            [self](const Config&, std::string_view) {
                std::lock_guard lock(self->mutex_);
                return self->newer_;
            },
        .stage_update =
            [self](const Config&) {
                std::lock_guard lock(self->mutex_);
                // Counts every staging attempt, whether the configured outcome succeeds or fails.
                ++self->stagings_;
                return self->staging_;
            },
        .open_terminal =
            [self](std::string_view access_id, std::string_view workspace) {
                std::lock_guard lock(self->mutex_);
                // Stored as (access_id, workspace), the order the arguments arrive in.
                self->terminals_.emplace_back(access_id, workspace);
                return self->terminal_;
            },
        .normalise_icon = [](api::Icon icon) -> std::optional<state::ItemIcon> {
            // Bytes starting with "broken" give no icon; any others are prefixed with png: and
            // typed image/png, so tests can tell a normalised icon from a raw one.
            if (icon.bytes.starts_with("broken")) return std::nullopt;
            return state::ItemIcon{.bytes = state::Shared<std::string>("png:" + icon.bytes),
                                   .content_type = "image/png"};
        },
        .sleep_for =
            [self](std::chrono::seconds duration) {
                std::unique_lock lock(self->mutex_);
                self->sleeps_.push_back(duration);
                self->changed_.notify_all();
                // Blocks until pass_time grants a pass or the world is released. Passes
                // accumulate: two pass_time calls before any sleep let the next two sleeps end at
                // once. After release every sleep returns at once, using up a pass only if one is
                // left.
                self->changed_.wait(lock, [&] { return self->passes_ > 0 || self->released_; });
                if (self->passes_ > 0) --self->passes_;
            },
        .start_thread = [self](std::move_only_function<void()> job) -> Result<void> {
            // Reads the atomic flag without the mutex; a refused start runs nothing and leaves
            // threads_started unchanged.
            if (self->refuse_threads_) return fail("Resource temporarily unavailable");
            ++self->threads_started_;
            // Detached, so nothing joins the thread; its waits in these fakes end on release().
            std::thread(std::move(job)).detach();
            return {};
        },
    };
}

void FakeWorld::set_resume(std::function<Result<std::string>()> resume) {
    std::lock_guard lock(mutex_);
    resume_ = std::move(resume);
}

int FakeWorld::resumes() const {
    std::lock_guard lock(mutex_);
    return resumes_;
}

void FakeWorld::refuse_login_start(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    login_start_failure_ = std::move(error);
}

std::size_t FakeWorld::logins_started() const {
    std::lock_guard lock(mutex_);
    return logins_.size();
}

bool FakeWorld::login_cancelled(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for an index no started login has reached yet.
    return logins_.at(index)->cancelled;
}

void FakeWorld::complete_login(std::size_t index, Result<std::string> outcome) {
    {
        std::lock_guard lock(mutex_);
        // The login's pending finish wakes on the notify below and returns this outcome.
        logins_.at(index)->outcome = std::move(outcome);
    }
    changed_.notify_all();
}

void FakeWorld::set_logout(Result<void> outcome) {
    std::lock_guard lock(mutex_);
    logout_ = std::move(outcome);
}

int FakeWorld::logouts() const {
    std::lock_guard lock(mutex_);
    return logouts_;
}

void FakeWorld::script_program(ProgramScript script) {
    std::lock_guard lock(mutex_);
    program_ = std::move(script);
}

std::vector<LaunchRecord> FakeWorld::launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
}

void FakeWorld::set_versions(std::optional<std::string> minimum, std::optional<std::string> newer) {
    std::lock_guard lock(mutex_);
    minimum_ = std::move(minimum);
    newer_ = std::move(newer);
}

void FakeWorld::set_staging(Result<void> outcome) {
    std::lock_guard lock(mutex_);
    staging_ = std::move(outcome);
}

int FakeWorld::stagings() const {
    std::lock_guard lock(mutex_);
    return stagings_;
}

void FakeWorld::set_terminal(Result<void> outcome) {
    std::lock_guard lock(mutex_);
    terminal_ = std::move(outcome);
}

std::vector<std::pair<std::string, std::string>> FakeWorld::terminals() const {
    std::lock_guard lock(mutex_);
    return terminals_;
}

// Grants one pass; a pass granted while no sleep is pending is kept for the next sleep.
void FakeWorld::pass_time() {
    {
        std::lock_guard lock(mutex_);
        ++passes_;
    }
    changed_.notify_all();
}

std::vector<std::chrono::seconds> FakeWorld::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

// Counts sleeps begun, including those that have already ended.
bool FakeWorld::wait_sleeps(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return sleeps_.size() >= count; });
}

// The flag is atomic, so it may change while workers run.
void FakeWorld::refuse_threads(bool refuse) { refuse_threads_ = refuse; }

void FakeWorld::release() {
    {
        std::lock_guard lock(mutex_);
        // Wakes every pending finish and sleep_for of this world; the Journal's released flag is
        // separate and is set only by the observer.
        released_ = true;
    }
    changed_.notify_all();
}

// Keeps the first occurrence of each id, so an access listed in several sections counts once. The
// linear search makes this quadratic in the number of items.
std::vector<interface::AccessItem> shown_items(const interface::Snapshot& snapshot) {
    std::vector<interface::AccessItem> items;
    for (const auto& section : snapshot.sections)
        for (interface::AccessItem item : section.items)
            if (std::ranges::find(items, item.id, &interface::AccessItem::id) == items.end())
                items.push_back(std::move(item));
    return items;
}

std::optional<interface::AccessItem> shown_item(const interface::Snapshot& snapshot, std::string_view id) {
    // Searches the deduplicated list, so the item returned is the first occurrence of the id.
    for (interface::AccessItem& item : shown_items(snapshot))
        if (item.id == id) return std::move(item);
    return std::nullopt;
}

std::size_t icons_shown(const interface::Snapshot& snapshot) {
    // Counts distinct accesses that carry an icon.
    return std::ranges::count_if(shown_items(snapshot), [](const auto& item) { return item.icon.has_value(); });
}

bool shows_favorite(const interface::Snapshot& snapshot, std::string_view id, bool favorite) {
    const auto item = shown_item(snapshot, id);
    return item && item->favorite == favorite;
}

// True when the status holds the ready alternative.
bool is_ready(const interface::Snapshot& snapshot) { return is<interface::Status::ready>(snapshot.status); }

bool is_ready_with_icons(const interface::Snapshot& snapshot) {
    // 2 is the number of accesses with an icon in acme_catalog, the desktop and the ERP
    // application; the terminal has none.
    return is_ready(snapshot) && icons_shown(snapshot) == 2;
}

}  // namespace ombrivale::runtime::fakes
