/*
 * Table tests of the reducer's session handling: login, cancel, retry, logout, and answers tagged
 * with a session number. Rows start from signed_in() or signed_out(), apply one Action through
 * expect_cases and compare the whole state and the returned Effect. Starting or ending a login
 * raises session_seq by one, and an answer carrying an older number leaves the state unchanged.
 * Login-needed and logout replace the state with a fresh one, keeping only the fields each row
 * lists.
 */
#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using local_state::Preferences;
using local_state::Theme;

using namespace testing;

// The pending link the login-needed row expects to survive the reset.
const deep_link::Link link{"beta", "b1"};

// Signed in but in error status with the given retry kind; each RetryPressed row uses one.
State with_error(RetryKind retry) {
    return with(signed_in(), [&](State& s) { s.status = Status::Error{.message = "falhou", .retry = retry}; });
}

// A default State is logged out with credentials loading, and its language is resolved from
// System, so it is never System itself.
TEST(SessionReducer, NewStateIsSignedOutAndLoading) {
    const State state;
    EXPECT_TRUE(std::holds_alternative<Status::LoggedOut>(state.status.value));
    EXPECT_TRUE(std::holds_alternative<CredentialsStatus::Loading>(state.credentials_status.value));
    EXPECT_EQ(state.launch_seq, 0u);
    EXPECT_EQ(state.lang, i18n::resolve(i18n::Language::System));
    EXPECT_NE(state.lang, i18n::Language::System);
    EXPECT_EQ(state.preferences, Preferences{});
}

TEST(SessionReducer, Arms) {
    const Case cases[] = {
        {"login pressed starts a new session", signed_out(), Action::LoginPressed{},
         [](State& s) {
             // session_seq goes from 7 to 8 and StartLogin carries 8, so only a finish tagged 8 is
             // accepted later.
             s.status = Status::LoggingIn{};
             s.session_seq = session + 1;
         },
         Effect::StartLogin{.session = session + 1}},
        {"login started keeps the address while logging in",
         with(signed_out(), [](State& s) { s.status = Status::LoggingIn{.url = "https://old"}; }),
         Action::LoginStarted{.url = "https://idp/auth"},
         [](State& s) { s.status = Status::LoggingIn{.url = "https://idp/auth"}; }, Effect::None{}},
        {"login started in another status", signed_out(), Action::LoginStarted{.url = "https://idp/auth"}, no_change,
         Effect::None{}},
        {"cancel ends the pending login",
         with(signed_out(), [](State& s) { s.status = Status::LoggingIn{.url = "https://idp/auth"}; }),
         Action::CancelLogin{},
         [](State& s) {
             // Cancelling also raises session_seq, so an answer of the cancelled login, tagged
             // with the old number, is stale.
             s.status = Status::LoggedOut{};
             s.session_seq = session + 1;
         },
         Effect::CancelLogin{}},
        {"logout pressed only asks", signed_in(), Action::LogoutPressed{}, no_change, Effect::Logout{}},
        {"retry a login", with_error(RetryKind::Login{}), Action::RetryPressed{},
         [](State& s) {
             // Retrying a failed login behaves like pressing login: new number and StartLogin.
             s.status = Status::LoggingIn{};
             s.session_seq = session + 1;
         },
         Effect::StartLogin{.session = session + 1}},
        {"retry a resume", with_error(RetryKind::Resume{}), Action::RetryPressed{},
         [](State& s) { s.status = Status::Loading{}; }, Effect::ResumeSession{.session = session}},
        {"retry the context", with_error(RetryKind::Context{}), Action::RetryPressed{},
         [](State& s) { s.status = Status::Loading{}; }, Effect::LoadContext{.session = session}},
        {"retry a workspace", with_error(RetryKind::Workspace{.alias = "acme"}), Action::RetryPressed{},
         [](State& s) {
             // After the retry recent holds the alias being loaded; signed_in() already has
             // {"acme"}, so the value is the same.
             s.status = Status::Loading{};
             s.recent = {"acme"};
         },
         Effect::LoadCatalog{.alias = "acme", .session = session}},
        {"retry when nothing failed", signed_in(), Action::RetryPressed{}, no_change, Effect::None{}},
        {"login needed keeps the waiting link and says so",
         with(signed_in(),
              [](State& s) {
                  s.status = Status::Loading{};
                  s.pending_link = link;
                  s.dark = true;
              }),
         Action::LoginNeeded{.session = session},
         [](State& s) {
             // s.recent is read while with() builds fresh, before the result is assigned back to
             // s. The fresh state keeps language, recent, dark and the waiting link, has session
             // 8, and gets the notice asking to sign in for the link.
             s = with(State{}, [&](State& fresh) {
                 fresh.lang = lang;
                 fresh.recent = s.recent;
                 fresh.dark = true;
                 fresh.session_seq = session + 1;
                 fresh.pending_link = link;
                 fresh.notice = pt("notices.loginForLink");
             });
         },
         Effect::None{}},
        {"login needed without a link leaves no notice", signed_in(), Action::LoginNeeded{.session = session},
         [](State& s) {
             // Without a waiting link no notice is set, and dark stays false as in signed_in().
             s = with(State{}, [&](State& fresh) {
                 fresh.lang = lang;
                 fresh.recent = s.recent;
                 fresh.session_seq = session + 1;
             });
         },
         Effect::None{}},
        {"login needed of an earlier session", signed_in(), Action::LoginNeeded{.session = session - 1}, no_change,
         Effect::None{}},
        {"resume failed", signed_out(), Action::ResumeFailed{.session = session, .message = "sem rede"},
         [](State& s) { s.status = Status::Error{.message = "sem rede", .retry = RetryKind::Resume{}}; },
         Effect::None{}},
        {"resume failed of an earlier session", signed_out(),
         Action::ResumeFailed{.session = session - 1, .message = "sem rede"}, no_change, Effect::None{}},
        {"login finished loads the context", with(signed_out(), [](State& s) { s.status = Status::LoggingIn{}; }),
         Action::LoginFinished{.session = session, .error = std::nullopt},
         [](State& s) { s.status = Status::Loading{}; }, Effect::LoadContext{.session = session}},
        {"login failed", with(signed_out(), [](State& s) { s.status = Status::LoggingIn{}; }),
         Action::LoginFinished{.session = session, .error = "recusado"},
         [](State& s) { s.status = Status::Error{.message = "recusado", .retry = RetryKind::Login{}}; },
         Effect::None{}},
        {"user loaded", signed_in(), Action::UserLoaded{.session = session, .user = {"Bia", "bia@example.com"}},
         [](State& s) {
             // A user of the current session replaces the shown user; one tagged with an earlier
             // session is ignored by the next row.
             s.user = {"Bia", "bia@example.com"};
         },
         Effect::None{}},
        {"user of an earlier session", signed_in(),
         Action::UserLoaded{.session = session - 1, .user = {"Bia", "bia@example.com"}}, no_change, Effect::None{}},
    };
    expect_cases(cases);
}

// Logout resets to a fresh State but keeps preferences, recent, update_notice, dark and language;
// the open panel, credential dialog, warning, status and catalog go, and a logout error becomes
// the notice.
TEST(SessionReducer, LogoutForgetsTheSessionButKeepsWhatIsTheUsers) {
    State state = with(signed_in(), [](State& s) {
        s.preferences.theme = Theme::Dark;
        s.preferences.collapsed_sections = {"favorites"};
        s.recent = {"beta", "acme"};
        s.update_notice =
            UpdateNotice{.version = "0.8.0", .mandatory = false, .downloading = true, .downloaded = false};
        s.dark = true;
        s.lang = i18n::Language::En;
        s.panel_open = true;
        s.credential_dialog = CredentialDialog::empty_for("d2");
        s.warning = "aviso";
    });
    // Kept so the expected state can copy the fields logout must preserve.
    const State before = state;
    EXPECT_EQ(update(state, Action::LogoutFinished{.error = "provedor fora do ar"}), Effect{});

    State want;
    want.notice = "provedor fora do ar";
    want.preferences = before.preferences;
    want.recent = before.recent;
    want.update_notice = before.update_notice;
    want.dark = true;
    want.lang = i18n::Language::En;
    // 7 raised to 8, so answers of the signed-out session are stale.
    want.session_seq = session + 1;
    expect_same(want, state);

    // A second logout without error resets again, so the earlier notice is cleared too.
    update(state, Action::LogoutFinished{.error = std::nullopt});
    EXPECT_EQ(state.notice, std::nullopt);
}

// A login the user cancelled, or replaced by pressing login again, may still finish in the browser;
// its answer must not sign the user in behind their back.
TEST(SessionReducer, LateAnswerOfACancelledLoginChangesNothing) {
    State state = signed_out();
    // first carries 8; the cancel raises the number to 9, so its LoginFinished returns no effect
    // and changes nothing.
    const auto first = std::get<Effect::StartLogin>(update(state, Action::LoginPressed{}).value);
    EXPECT_EQ(update(state, Action::CancelLogin{}), Effect{Effect::CancelLogin{}});
    const State cancelled = state;
    EXPECT_EQ(update(state, Action::LoginFinished{.session = first.session, .error = std::nullopt}), Effect{});
    expect_same(cancelled, state);

    const auto second = std::get<Effect::StartLogin>(update(state, Action::LoginPressed{}).value);
    // Pressing login twice gives two different numbers; only the latest counts, so the earlier
    // one's answer is ignored while its login is still pending.
    const auto third = std::get<Effect::StartLogin>(update(state, Action::LoginPressed{}).value);
    EXPECT_NE(second.session, third.session);
    const State waiting = state;
    EXPECT_EQ(update(state, Action::LoginFinished{.session = second.session, .error = "tarde"}), Effect{});
    expect_same(waiting, state);

    // The current login's success moves to Loading and asks for the context with that same session
    // number.
    EXPECT_EQ(update(state, Action::LoginFinished{.session = third.session, .error = std::nullopt}),
              Effect{Effect::LoadContext{.session = third.session}});
    EXPECT_TRUE(std::holds_alternative<Status::Loading>(state.status.value));
}

}  // namespace
}  // namespace ombrivale::state
