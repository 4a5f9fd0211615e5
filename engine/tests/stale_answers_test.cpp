/*
 * Checks that the reducer drops answers that come back for an earlier session or for a workspace
 * no longer shown. Each row pairs a starting state with the current answer, which must change the
 * state or yield an effect, and with stale copies of it. The stale copies are one session back
 * and, where the answer names a workspace, for "beta" instead of "acme". Applying any stale copy
 * must return no effect and leave the state equal to the starting one, field by field.
 */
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
    // The state every answer is applied to. It is copied afresh for each answer, so answers never
    // build on one another.
    State before;
    // The answer as it arrives for the live session and workspace. It only has to do something,
    // which keeps the stale checks from passing vacuously.
    Action current;
    // The same answer tagged with an older session or with another workspace.
    std::vector<Action> stale;
};

// An open prompt for d2, so a stored list answering it has somewhere to land.
State prompt_open() {
    return with(signed_in(), [](State& s) { s.credential_dialog = CredentialDialog::empty_for("d2"); });
}

// The credentials window with a password change and a new key both in flight, so the results that
// end them have work to do.
State window_busy() {
    return with(signed_in(), [](State& s) {
        s.credentials_open = true;
        s.change_password = ChangePasswordDialog{.credential_id = "c1", .submitting = true};
        s.new_key = NewKeyDialog{.username = "deploy", .submitting = true};
    });
}

// A launch under way for d1, which the finished answer closes.
State launching() {
    return with(signed_in(),
                [](State& s) { s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"}; });
}

const ItemIcon png{.bytes = Shared<std::string>(std::string("png")), .content_type = "image/png"};
// The credential the linking and saving rows carry as their result.
const api::CredentialRef other{"c9", "bob", ""};

// Only the session varies, so one builder serves as both the current and the stale answer. seq is
// the live launch sequence.
Action launch_finished(std::uint64_t of_session) {
    return Action::LaunchFinished{.session = of_session,
                                  .access_id = "d1",
                                  .logon = LogonChoice::Stored{.credential = bound},
                                  .outcome = {.value = session_launch::SessionOutcome::Opened{}},
                                  .seq = launch};
}

TEST(StaleAnswers, ChangeNothing) {
    const std::vector<api::Access> catalog{access("z1")};
    const std::vector listed{workspace("acme")};
    const std::vector credentials{stored("c1")};
    // session - 1 stands for any earlier session, and "beta" for a workspace other than the one
    // shown.
    const Row rows[] = {
        {"login needed",
         signed_in(),
         Action::LoginNeeded{.session = session},
         {Action::LoginNeeded{.session = session - 1}}},
        {"resume failed",
         signed_in(),
         Action::ResumeFailed{.session = session, .message = "x"},
         {Action::ResumeFailed{.session = session - 1, .message = "x"}}},
        {"login finished",
         signed_in(),
         Action::LoginFinished{.session = session, .error = std::nullopt},
         {Action::LoginFinished{.session = session - 1, .error = std::nullopt}}},
        {"user loaded",
         signed_in(),
         Action::UserLoaded{.session = session, .user = {"Bia", "b@x"}},
         {Action::UserLoaded{.session = session - 1, .user = {"Bia", "b@x"}}}},
        {"workspaces loaded",
         signed_in(),
         Action::WorkspacesLoaded{.session = session, .result = listed},
         {Action::WorkspacesLoaded{.session = session - 1, .result = listed}}},
        {"catalog loaded",
         signed_in(),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = catalog},
         {Action::CatalogLoaded{.workspace = "acme", .session = session - 1, .result = catalog},
          Action::CatalogLoaded{.workspace = "beta", .session = session, .result = catalog}}},
        {"favourite refused",
         signed_in(),
         Action::FavoriteSaved{.workspace = "acme", .session = session, .id = "d1", .favorite = false, .ok = false},
         {Action::FavoriteSaved{.workspace = "acme",
                                .session = session - 1,
                                .id = "d1",
                                .favorite = false,
                                .ok = false},
          Action::FavoriteSaved{.workspace = "beta", .session = session, .id = "d1", .favorite = false, .ok = false}}},
        {"icon loaded",
         signed_in(),
         Action::IconLoaded{.workspace = "acme", .session = session, .id = "d1", .icon = png},
         {Action::IconLoaded{.workspace = "acme", .session = session - 1, .id = "d1", .icon = png},
          Action::IconLoaded{.workspace = "beta", .session = session, .id = "d1", .icon = png}}},
        {"prompt's credentials",
         prompt_open(),
         Action::DialogCredentialsLoaded{.workspace = "acme",
                                         .session = session,
                                         .access_id = "d2",
                                         .result = credentials},
         {Action::DialogCredentialsLoaded{.workspace = "acme",
                                          .session = session - 1,
                                          .access_id = "d2",
                                          .result = credentials},
          Action::DialogCredentialsLoaded{.workspace = "beta",
                                          .session = session,
                                          .access_id = "d2",
                                          .result = credentials}}},
        {"launch finished", launching(), launch_finished(session), {launch_finished(session - 1)}},
        {"credential requested",
         signed_in(),
         Action::CredentialRequested{.workspace = "acme",
                                     .session = session,
                                     .access_id = "d2",
                                     .username = "ana",
                                     .domain = ""},
         {Action::CredentialRequested{.workspace = "acme",
                                      .session = session - 1,
                                      .access_id = "d2",
                                      .username = "ana",
                                      .domain = ""},
          Action::CredentialRequested{.workspace = "beta",
                                      .session = session,
                                      .access_id = "d2",
                                      .username = "ana",
                                      .domain = ""}}},
        {"credential linked",
         signed_in(),
         Action::CredentialLinked{.workspace = "acme", .session = session, .access_id = "d1", .credential = other},
         {Action::CredentialLinked{.workspace = "acme", .session = session - 1, .access_id = "d1", .credential = other},
          Action::CredentialLinked{.workspace = "beta", .session = session, .access_id = "d1", .credential = other}}},
        {"connection credential saved",
         signed_in(),
         Action::ConnectionCredentialSaved{.workspace = "acme", .session = session, .access_id = "d1", .result = other},
         {Action::ConnectionCredentialSaved{.workspace = "acme",
                                            .session = session - 1,
                                            .access_id = "d1",
                                            .result = other},
          Action::ConnectionCredentialSaved{.workspace = "beta",
                                            .session = session,
                                            .access_id = "d1",
                                            .result = other}}},
        {"credentials loaded",
         window_busy(),
         Action::CredentialsLoaded{.workspace = "acme", .session = session, .result = credentials},
         {Action::CredentialsLoaded{.workspace = "acme", .session = session - 1, .result = credentials},
          Action::CredentialsLoaded{.workspace = "beta", .session = session, .result = credentials}}},
        {"password changed",
         window_busy(),
         Action::ChangePasswordDone{.workspace = "acme", .session = session, .error = std::nullopt},
         {Action::ChangePasswordDone{.workspace = "acme", .session = session - 1, .error = std::nullopt},
          Action::ChangePasswordDone{.workspace = "beta", .session = session, .error = std::nullopt}}},
        {"credential removed",
         window_busy(),
         Action::RemoveCredentialDone{.workspace = "acme", .session = session, .error = std::nullopt},
         {Action::RemoveCredentialDone{.workspace = "acme", .session = session - 1, .error = std::nullopt},
          Action::RemoveCredentialDone{.workspace = "beta", .session = session, .error = std::nullopt}}},
        {"new key saved",
         window_busy(),
         Action::NewKeyDone{.workspace = "acme", .session = session, .result = std::unexpected("x")},
         {Action::NewKeyDone{.workspace = "acme", .session = session - 1, .result = std::unexpected("x")},
          Action::NewKeyDone{.workspace = "beta", .session = session, .result = std::unexpected("x")}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        State now = row.before;
        // The effect is kept because a current answer may show itself only by the effect it
        // returns.
        const Effect effect = update(now, row.current);
        // A current answer counts as doing something if it changes the state or returns any
        // non-empty effect.
        EXPECT_TRUE(!(now == row.before) || effect != Effect{}) << "the current answer changes nothing";
        for (const auto& stale : row.stale) {
            State got = row.before;
            // A stale answer must return the default, empty Effect.
            EXPECT_EQ(update(got, stale), Effect{});
            // Compared against the untouched starting state, so a stray edit names the field it
            // touched.
            expect_same(row.before, got);
        }
    }
}

}  // namespace
}  // namespace ombrivale::state
