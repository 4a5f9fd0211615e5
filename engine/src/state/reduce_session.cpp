#include <utility>

#include "state/arms.h"
#include "state/steps.h"

namespace ombrivale::state {

namespace {

// A browser login starts a new session: whatever is still in flight belongs to the one before.
Effect start_login(State& state) {
    ++state.session_seq;
    state.status = Status::LoggingIn{};
    return Effect::StartLogin{state.session_seq};
}

}  // namespace

Effect reduce(State& state, const Action::LoginPressed&) { return start_login(state); }

Effect reduce(State& state, const Action::LoginStarted& action) {
    if (auto* logging_in = std::get_if<Status::LoggingIn>(&state.status.value)) logging_in->url = action.url;
    return Effect::None{};
}

// The runtime closes the login's listener; a late LoginFinished of it carries an old session.
Effect reduce(State& state, const Action::CancelLogin&) {
    ++state.session_seq;
    state.status = Status::LoggedOut{};
    return Effect::CancelLogin{};
}

Effect reduce(State&, const Action::LogoutPressed&) { return Effect::Logout{}; }

Effect reduce(State& state, const Action::RetryPressed&) {
    const auto* error = std::get_if<Status::Error>(&state.status.value);
    if (!error) return Effect::None{};
    const RetryKind retry = error->retry;
    if (std::holds_alternative<RetryKind::Login>(retry.value)) return start_login(state);
    state.status = Status::Loading{};
    if (std::holds_alternative<RetryKind::Resume>(retry.value)) return Effect::ResumeSession{state.session_seq};
    if (std::holds_alternative<RetryKind::Context>(retry.value)) return Effect::LoadContext{state.session_seq};
    return Effect::LoadCatalog{std::get<RetryKind::Workspace>(retry.value).alias, state.session_seq};
}

// A forced new login keeps the link waiting.
Effect reduce(State& state, const Action::LoginNeeded& action) {
    if (action.session != state.session_seq) return Effect::None{};
    auto link = std::exchange(state.pending_link, std::nullopt);
    reset_session(state);
    ask_login_for(state, std::move(link));
    return Effect::None{};
}

Effect reduce(State& state, const Action::ResumeFailed& action) {
    if (action.session != state.session_seq) return Effect::None{};
    state.status = Status::Error{action.message, RetryKind::Resume{}};
    return Effect::None{};
}

Effect reduce(State& state, const Action::LoginFinished& action) {
    if (action.session != state.session_seq) return Effect::None{};
    if (action.error) {
        state.status = Status::Error{*action.error, RetryKind::Login{}};
        return Effect::None{};
    }
    state.status = Status::Loading{};
    return Effect::LoadContext{state.session_seq};
}

Effect reduce(State& state, const Action::LogoutFinished& action) {
    reset_session(state);
    state.notice = action.error;
    return Effect::None{};
}

Effect reduce(State& state, const Action::UserLoaded& action) {
    if (action.session == state.session_seq) state.user = action.user;
    return Effect::None{};
}

}  // namespace ombrivale::state
