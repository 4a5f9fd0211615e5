#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/connection.h"
#include "config/config.h"
#include "runtime/msg.h"
#include "runtime/observer.h"
#include "runtime/resume_gate.h"
#include "runtime/services.h"
#include "runtime/worker_pool.h"
#include "state/effect.h"
#include "state/state.h"

// The runtime thread's own object; not for the user interface (see runtime/spawn.h).
namespace ombrivale::runtime {

inline constexpr std::string_view log_target = "ombrivale_catalog_ffi::runtime";

// Icons load on this many threads at once; the rest of a catalog's icons wait in a queue.
inline constexpr std::size_t icon_threads = 8;

// Owns the catalog state, the access token and the observer, and touches them on the runtime thread
// only. Workers get copies of what they need and answer through the channel.
class Runtime {
public:
    Runtime(Sender sender, state::State state, Config config, std::filesystem::path session_exe,
            std::shared_ptr<CatalogObserver> observer, std::shared_ptr<const Services> services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime thread's body: the start-up effects, the first snapshot, then one message after
    // the other until Msg::Shutdown.
    void run(Receiver& receiver, std::vector<state::Effect> start_effects);

private:
    using Job = std::move_only_function<void()>;
    // Answers for an effect whose worker could not start, on the runtime thread.
    using Refusal = std::move_only_function<void(std::string why)>;
    // Where an API effect's worker runs.
    enum class Launch { NewThread, IconPool };

    // The messages, one overload each.
    void take(Msg::Action message);
    void take(Msg::ApiResult message);
    void take(Msg::ResumeResult message);
    void take(Msg::LoginResult message);
    void take(Msg::LogoutFinished message);
    void take(Msg::Tick message);
    void take(Msg::Shutdown message);

    void handle(Msg message);
    void handle_action(state::Action action);
    void run_effect(state::Effect effect);
    void deliver_snapshot();

    // The effects, one overload each (no fallback: an effect without its overload does not compile),
    // grouped by the file that carries them out.

    // On the runtime thread (runtime.cpp): the shell's events, the preferences written, and the
    // update check's worker started (`check_update`, in session_effects.cpp).
    void carry_out(const state::Effect::None& effect);
    void carry_out(const state::Effect::Quit& effect);
    void carry_out(const state::Effect::FocusWorkspaceSearch& effect);
    void carry_out(const state::Effect::SavePreferences& effect);
    void carry_out(const state::Effect::CheckUpdate& effect);

    // Service API calls on workers (icons in the icon pool), through the one-resume retry
    // (api_effects.cpp).
    void carry_out(const state::Effect::LoadContext& effect);
    void carry_out(const state::Effect::LoadCatalog& effect);
    void carry_out(const state::Effect::SetFavorite& effect);
    void carry_out(const state::Effect::LoadIcon& effect);
    void carry_out(const state::Effect::LoadDialogCredentials& effect);
    void carry_out(const state::Effect::SetConnectionCredential& effect);
    void carry_out(const state::Effect::LoadCredentials& effect);
    void carry_out(const state::Effect::ChangePassword& effect);
    void carry_out(const state::Effect::ImportKey& effect);
    void carry_out(const state::Effect::GenerateKey& effect);
    void carry_out(const state::Effect::RemoveCredential& effect);

    // Remote desktops and applications through the session program (launch.cpp).
    void carry_out(const state::Effect::OpenSession& effect);
    void carry_out(const state::Effect::OpenSessionWithPassword& effect);

    // Login, resume and logout, update staging and the Terminal (session_effects.cpp).
    void carry_out(const state::Effect::StartLogin& effect);
    void carry_out(const state::Effect::CancelLogin& effect);
    void carry_out(const state::Effect::Logout& effect);
    void carry_out(const state::Effect::ResumeSession& effect);
    void carry_out(const state::Effect::StageUpdate& effect);
    void carry_out(const state::Effect::OpenTerminal& effect);

    // Runs `job` on a new detached worker; when the system refuses the thread, `refusal` answers
    // for it with the reason, so the effect still reports back.
    void background(Job job, Refusal refusal);

    // An API effect: a worker calls `operation` (the service API and a client) through the one-retry
    // wrapper and `report` sends what it came to: (sender, answer, new token). Without an access
    // token `report` answers at once with the failure of a missing login.
    template <class Operation, class Report>
    void api_call(std::uint64_t session, Operation operation, Report report, Launch launch = Launch::NewThread);

    using StoredCredentials = state::Answer<std::optional<std::vector<state::StoredCredential>>>;
    // A workspace's stored credentials, reported by the action `answer_with` makes of them.
    void list_credentials(std::uint64_t session, const std::string& workspace,
                          std::function<state::Action(StoredCredentials)> answer_with);

    // Queues the icons of the catalog just applied, in place of those of an earlier one.
    void load_icons();
    // Icons still waiting belong to a session that is over: none of them is fetched any more.
    void drop_icons_of_ended_session();
    // A remote desktop or application to open, and the launch whose outcome it reports.
    struct SessionToOpen {
        std::string workspace;
        std::uint64_t session = 0;
        std::string access_id;
        // Whom the user connects as, without the typed password (that travels in the logon).
        state::LogonChoice choice;
        std::uint64_t seq = 0;
    };
    void open_session(SessionToOpen opening, api::connection::Logon logon);
    void check_update();
    void cancel_login();

    Sender sender_;
    state::State state_;
    Config config_;
    std::filesystem::path session_exe_;
    std::optional<std::string> token_;
    std::shared_ptr<CatalogObserver> observer_;
    std::shared_ptr<const Services> services_;
    std::shared_ptr<ResumeGate> resumes_;
    // What effects answered at once, handled before the snapshot of the message that caused them:
    // an effect never re-enters the reducer.
    std::deque<Msg> follow_ups_;
    // The browser login waiting for its redirect, if any.
    std::shared_ptr<BrowserLogin> login_;
    WorkerPool icons_;
    // Each of the pool's threads keeps its connections open from one icon to the next.
    std::shared_ptr<net::Connections> icon_connections_ = net::Connections::make();
    // The session whose icons the pool fetches; a job of another one ends without a call.
    std::shared_ptr<std::atomic<std::uint64_t>> icon_session_ =
        std::make_shared<std::atomic<std::uint64_t>>(state_.session_seq);
};

}  // namespace ombrivale::runtime
