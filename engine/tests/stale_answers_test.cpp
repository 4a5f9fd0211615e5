#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// One row per result that carries the session (and the workspace) of the effect it answers: the
// answer as it would come now changes something, the same answer of an earlier session, or of the
// workspace left since, changes nothing at all.
struct Row {
    const char* name;
    State before;
    Action current;
    std::vector<Action> stale;
};

State prompt_open() { return with(signed_in(), [](State& s) { s.credential_dialog = CredentialDialog::empty_for("d2"); }); }

State window_busy() {
    return with(signed_in(), [](State& s) {
        s.credentials_open = true;
        s.change_password = ChangePasswordDialog{.credential_id = "c1", .submitting = true};
        s.new_key = NewKeyDialog{.username = "deploy", .submitting = true};
    });
}

State launching() {
    return with(signed_in(), [](State& s) { s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"}; });
}

const ItemIcon png{Shared<std::string>(std::string("png")), "image/png"};
const api::CredentialRef other{"c9", "bob", ""};

Action launch_finished(std::uint64_t of_session) {
    return Action::LaunchFinished{.access_id = "d1",
                                  .logon = LogonChoice::Stored{bound},
                                  .outcome = {.value = session_launch::SessionOutcome::Opened{}},
                                  .seq = launch,
                                  .session = of_session};
}

TEST(StaleAnswers, ChangeNothing) {
    const std::vector<api::Access> catalog{access("z1")};
    const std::vector listed{workspace("acme")};
    const std::vector credentials{stored("c1")};
    const Row rows[] = {
        {"login needed", signed_in(), Action::LoginNeeded{session}, {Action::LoginNeeded{session - 1}}},
        {"resume failed", signed_in(), Action::ResumeFailed{"x", session}, {Action::ResumeFailed{"x", session - 1}}},
        {"login finished", signed_in(), Action::LoginFinished{std::nullopt, session},
         {Action::LoginFinished{std::nullopt, session - 1}}},
        {"user loaded", signed_in(), Action::UserLoaded{session, {"Bia", "b@x"}},
         {Action::UserLoaded{session - 1, {"Bia", "b@x"}}}},
        {"workspaces loaded", signed_in(), Action::WorkspacesLoaded{session, listed},
         {Action::WorkspacesLoaded{session - 1, listed}}},
        {"catalog loaded", signed_in(), Action::CatalogLoaded{"acme", session, catalog},
         {Action::CatalogLoaded{"acme", session - 1, catalog}, Action::CatalogLoaded{"beta", session, catalog}}},
        {"favourite refused", signed_in(), Action::FavoriteSaved{"acme", session, "d1", false, false},
         {Action::FavoriteSaved{"acme", session - 1, "d1", false, false},
          Action::FavoriteSaved{"beta", session, "d1", false, false}}},
        {"icon loaded", signed_in(), Action::IconLoaded{"acme", session, "d1", png},
         {Action::IconLoaded{"acme", session - 1, "d1", png}, Action::IconLoaded{"beta", session, "d1", png}}},
        {"prompt's credentials", prompt_open(), Action::DialogCredentialsLoaded{"acme", session, "d2", credentials},
         {Action::DialogCredentialsLoaded{"acme", session - 1, "d2", credentials},
          Action::DialogCredentialsLoaded{"beta", session, "d2", credentials}}},
        {"launch finished", launching(), launch_finished(session), {launch_finished(session - 1)}},
        {"credential requested", signed_in(), Action::CredentialRequested{"acme", session, "d2", "ana", ""},
         {Action::CredentialRequested{"acme", session - 1, "d2", "ana", ""},
          Action::CredentialRequested{"beta", session, "d2", "ana", ""}}},
        {"credential linked", signed_in(), Action::CredentialLinked{"acme", session, "d1", other},
         {Action::CredentialLinked{"acme", session - 1, "d1", other},
          Action::CredentialLinked{"beta", session, "d1", other}}},
        {"connection credential saved", signed_in(), Action::ConnectionCredentialSaved{"acme", session, "d1", other},
         {Action::ConnectionCredentialSaved{"acme", session - 1, "d1", other},
          Action::ConnectionCredentialSaved{"beta", session, "d1", other}}},
        {"credentials loaded", window_busy(), Action::CredentialsLoaded{"acme", session, credentials},
         {Action::CredentialsLoaded{"acme", session - 1, credentials},
          Action::CredentialsLoaded{"beta", session, credentials}}},
        {"password changed", window_busy(), Action::ChangePasswordDone{"acme", session, std::nullopt},
         {Action::ChangePasswordDone{"acme", session - 1, std::nullopt},
          Action::ChangePasswordDone{"beta", session, std::nullopt}}},
        {"credential removed", window_busy(), Action::RemoveCredentialDone{"acme", session, std::nullopt},
         {Action::RemoveCredentialDone{"acme", session - 1, std::nullopt},
          Action::RemoveCredentialDone{"beta", session, std::nullopt}}},
        {"new key saved", window_busy(), Action::NewKeyDone{"acme", session, std::unexpected("x")},
         {Action::NewKeyDone{"acme", session - 1, std::unexpected("x")},
          Action::NewKeyDone{"beta", session, std::unexpected("x")}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        State now = row.before;
        const Effect effect = update(now, row.current);
        EXPECT_TRUE(!(now == row.before) || effect != Effect{}) << "the current answer changes nothing";
        for (const auto& stale : row.stale) {
            State got = row.before;
            EXPECT_EQ(update(got, stale), Effect{});
            expect_same(row.before, got);
        }
    }
}

}  // namespace
}  // namespace ombrivale::state
