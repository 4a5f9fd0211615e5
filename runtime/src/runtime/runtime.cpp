/*
 * Drives the runtime thread: the start-up effects, then one message at a time, each followed by a
 * snapshot for the observer. Each message goes to its take overload, which keeps or drops tokens
 * by session and hands actions to handle_action. That runs the reducer and carries out the effect
 * it returns, either here or on a worker that answers through the channel.
 */
#include "runtime/runtime.h"

#include <utility>
#include <variant>

#include "local_state/state_file.h"
#include "log/log.h"
#include "state/update.h"
#include "variant/overloads.h"

namespace ombrivale::runtime {

// Relies on member order: services_ is set before resumes_ and icons_, which read it.
Runtime::Runtime(Sender sender, state::State state, Config config, std::filesystem::path session_exe,
                 std::shared_ptr<CatalogObserver> observer, std::shared_ptr<const Services> services)
    : sender_(std::move(sender)),
      state_(std::move(state)),
      config_(std::move(config)),
      session_exe_(std::move(session_exe)),
      observer_(std::move(observer)),
      services_(std::move(services)),
      resumes_(std::make_shared<ResumeGate>(services_->resume)),
      icons_(icon_threads, services_->start_thread) {}

// Nobody is left to take a pending login's answer: its listener closes, and a browser tab can no
// longer complete it.
Runtime::~Runtime() { cancel_login(); }

void Runtime::run(Receiver& receiver, std::vector<state::Effect> start_effects) {
    for (state::Effect& effect : start_effects) run_effect(std::move(effect));
    deliver_snapshot();
    for (;;) {
        Msg message = receiver.receive();
        // Shutdown ends the loop before any handling, so no last snapshot is delivered.
        if (std::holds_alternative<Msg::Shutdown>(message.value)) return;
        handle(std::move(message));
        // What the effects of this message still have to say belongs to the same step.
        while (!follow_ups_.empty()) {
            // The loop runs until the queue is empty, so follow-ups that a follow-up adds are also
            // handled before this step's single snapshot.
            Msg follow_up = std::move(follow_ups_.front());
            follow_ups_.pop_front();
            handle(std::move(follow_up));
        }
        deliver_snapshot();
    }
}

void Runtime::handle(Msg message) {
    std::visit([this](auto& taken) { take(std::move(taken)); }, message.value);
}

void Runtime::deliver_snapshot() { observer_->on_snapshot(interface::Snapshot::of(state_)); }

void Runtime::take(Msg::Action message) { handle_action(std::move(message.action)); }

// A token kept for an earlier session would sign the next calls in as a user who logged out.
void Runtime::take(Msg::ApiResult message) {
    if (message.token && message.session == state_.session_seq) token_ = std::move(message.token);
    // The action is applied whether or not the token was kept.
    handle_action(std::move(message.action));
}

void Runtime::take(Msg::ResumeResult message) {
    const std::uint64_t session = message.session;
    std::visit(Overloads{
                   [&](ResumeOutcome::Resumed& resumed) {
                       if (session == state_.session_seq) token_ = std::move(resumed.access_token);
                       handle_action(state::Action::LoginFinished{.session = session, .error = std::nullopt});
                   },
                   [&](ResumeOutcome::NeedsLogin&) { handle_action(state::Action::LoginNeeded{.session = session}); },
                   [&](ResumeOutcome::Failed& failed) {
                       // Only a library that could not be opened is logged; other resume failures
                       // reach the state alone.
                       if (failed.library_missing) log::error(log_target, failed.message);
                       handle_action(state::Action::ResumeFailed{.session = session,
                                                                 .message = std::move(failed.message),
                                                                 .library_missing = failed.library_missing});
                   },
               },
               message.outcome.value);
}

// Only the login the user is waiting for counts; a late answer of a cancelled or replaced one is
// dropped, its token with it.
void Runtime::take(Msg::LoginResult message) {
    // Either check failing drops the answer before login_ is touched, so a newer pending login is
    // kept.
    if (!std::holds_alternative<state::Status::LoggingIn>(state_.status.value) || message.session != state_.session_seq)
        return;
    // The pending login is released before the action, whether the login failed or not.
    login_.reset();
    if (!message.result) {
        if (message.library_missing) log::error(log_target, message.result.error());
        handle_action(state::Action::LoginFinished{.session = message.session,
                                                   .error = std::move(message.result.error()),
                                                   .library_missing = message.library_missing});
        return;
    }
    token_ = std::move(*message.result);
    handle_action(state::Action::LoginFinished{.session = message.session, .error = std::nullopt});
}

void Runtime::take(Msg::LogoutFinished message) {
    // The token goes even when ending the stored login failed; the error only reaches the state.
    token_.reset();
    handle_action(state::Action::LogoutFinished{.error = std::move(message.error)});
}

void Runtime::take(Msg::Tick) { check_update(); }

void Runtime::take(Msg::Shutdown) {}

void Runtime::handle_action(state::Action action) {
    const auto* catalog = std::get_if<state::Action::CatalogLoaded>(&action.value);
    // Icons follow only a catalog that is applied: one of another session or workspace is dropped.
    const bool new_catalog = catalog && catalog->result && state_.is_current(catalog->session, catalog->workspace);
    const std::uint64_t session = state_.session_seq;
    state::Effect effect = state::update(state_, action);
    // A reducer step that advanced session_seq drops the queued icons before the new effect can
    // start work for the new session.
    if (state_.session_seq != session) drop_icons_of_ended_session();
    run_effect(std::move(effect));
    // After the effect, so icons are queued for the catalog the reducer has just applied.
    if (new_catalog) load_icons();
}

void Runtime::run_effect(state::Effect effect) {
    std::visit([this](const auto& chosen) { carry_out(chosen); }, effect.value);
}

void Runtime::background(Job job, Refusal refusal) {
    auto started = services_->start_thread(std::move(job));
    // The refusal runs at once on this thread, with the error's outermost message.
    if (!started) refusal(started.error().outermost());
}

void Runtime::carry_out(const state::Effect::None&) {}

void Runtime::carry_out(const state::Effect::Quit&) { observer_->on_event(interface::ShellEvent::quit); }

void Runtime::carry_out(const state::Effect::FocusWorkspaceSearch&) {
    observer_->on_event(interface::ShellEvent::focusWorkspaceSearch);
}

void Runtime::carry_out(const state::Effect::SavePreferences& effect) {
    // A failed write is only logged; the state is not told.
    if (auto saved = local_state::set_preferences(effect.preferences); !saved)
        log::warn(log_target, "preferências não gravadas: " + saved.error().outermost());
}

void Runtime::carry_out(const state::Effect::CheckUpdate&) { check_update(); }

}  // namespace ombrivale::runtime
