#include <utility>

#include "state/arms.h"
#include "state/steps.h"
#include "variant/overloads.h"

namespace ombrivale::state {

namespace {

// A browser login starts a new session: whatever is still in flight belongs to the one before.
Effect start_login(State& state) {
    ++state.session_seq;
    state.status = Status::LoggingIn{};
    return Effect::StartLogin{.session = state.session_seq};
}

}  // namespace

Effect reduce(State& state, Action::LoginPressed) { return start_login(state); }

Effect reduce(State& state, Action::LoginStarted action) {
    if (auto* logging_in = std::get_if<Status::LoggingIn>(&state.status.value)) logging_in->url = action.url;
    return Effect::None{};
}

// The runtime closes the login's listener; a late LoginFinished of it carries an old session.
Effect reduce(State& state, Action::CancelLogin) {
    ++state.session_seq;
    state.status = Status::LoggedOut{};
    return Effect::CancelLogin{};
}

Effect reduce(State&, Action::LogoutPressed) { return Effect::Logout{}; }

Effect reduce(State& state, Action::RetryPressed) {
    const auto* error = std::get_if<Status::Error>(&state.status.value);
    if (!error) return Effect::None{};
    const RetryKind retry = error->retry;
    const auto reload = [&](Effect effect) {
        state.status = Status::Loading{};
        return effect;
    };
    return std::visit(
        Overloads{
            [&](const RetryKind::Login&) { return start_login(state); },
            [&](const RetryKind::Resume&) { return reload(Effect::ResumeSession{.session = state.session_seq}); },
            [&](const RetryKind::Context&) { return reload(Effect::LoadContext{.session = state.session_seq}); },
            [&](const RetryKind::Workspace& workspace) { return reload(load_catalog(state, workspace.alias)); },
        },
        retry.value);
}

// A forced new login keeps the link waiting.
Effect reduce(State& state, Action::LoginNeeded) {
    auto link = std::exchange(state.pending_link, std::nullopt);
    reset_session(state);
    ask_login_for(state, std::move(link));
    return Effect::None{};
}

Effect reduce(State& state, Action::ResumeFailed action) {
    state.status = Status::Error{.message = action.message,
                                 .retry = RetryKind::Resume{},
                                 .library_missing = action.library_missing};
    return Effect::None{};
}

Effect reduce(State& state, Action::LoginFinished action) {
    if (action.error) {
        state.status = Status::Error{.message = *action.error,
                                     .retry = RetryKind::Login{},
                                     .library_missing = action.library_missing};
        return Effect::None{};
    }
    state.status = Status::Loading{};
    return Effect::LoadContext{.session = state.session_seq};
}

Effect reduce(State& state, Action::LogoutFinished action) {
    reset_session(state);
    state.notice = action.error;
    return Effect::None{};
}

Effect reduce(State& state, Action::UserLoaded action) {
    state.user = std::move(action.user);
    return Effect::None{};
}

}  // namespace ombrivale::state
