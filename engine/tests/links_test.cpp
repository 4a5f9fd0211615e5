/*
 * Checks how the reducer handles opened links, each naming a workspace and an access. While the
 * state is not Ready a link waits in pending_link, a newer one replacing the older. When Ready it
 * loads the link's workspace, or refuses one the state does not know. When a catalog arrives the
 * waiting link is opened, passed on to its own workspace, or refused with a warning. The last test
 * follows a link from signed-out through login, workspace list and catalog to an OpenSession
 * effect.
 */
#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// to_d2 points into acme, the workspace signed_in() has open, and to_b1 into beta, a known but not
// current one.
const deep_link::Link to_d2{"acme", "d2"};
const deep_link::Link to_b1{"beta", "b1"};

State in_status(Status status) {
    return with(signed_in(), [&](State& s) { s.status = status; });
}

// Expected edit for switching to a workspace: an empty catalog, the next launch_seq, Loading, and
// the alias put first in recent, with empty entries then erased.
void loads(State& s, const std::string& alias) {
    s.current_workspace = alias;
    s.items = Items();
    s.launch_seq = launch + 1;
    s.status = Status::Loading{};
    s.recent.insert(s.recent.begin(), alias);
    std::erase(s.recent, std::string());
}

TEST(LinksReducer, LinkOpened) {
    const Case cases[] = {
        {"signed out: waits for the login, with a notice", signed_out(), Action::LinkOpened{.link = to_b1},
         [](State& s) {
             s.pending_link = to_b1;
             // Only the signed-out case adds a notice. The logging-in, loading and error cases
             // just store the link.
             s.notice = pt("notices.loginForLink");
         },
         Effect::None{}},
        {"logging in: waits silently", in_status(Status::LoggingIn{}), Action::LinkOpened{.link = to_b1},
         [](State& s) { s.pending_link = to_b1; }, Effect::None{}},
        {"loading: a newer link replaces the older",
         with(in_status(Status::Loading{}), [](State& s) { s.pending_link = to_d2; }),
         Action::LinkOpened{.link = to_b1}, [](State& s) { s.pending_link = to_b1; }, Effect::None{}},
        {"in error: waits silently", in_status(Status::Error{.message = "x", .retry = RetryKind::Context{}}),
         Action::LinkOpened{.link = to_b1}, [](State& s) { s.pending_link = to_b1; }, Effect::None{}},
        {"ready: loads the link's workspace", signed_in(), Action::LinkOpened{.link = to_b1},
         [](State& s) {
             s.pending_link = to_b1;
             s.current_workspace = "beta";
             s.items = Items();
             s.launch_seq = launch + 1;
             s.status = Status::Loading{};
             // beta goes first in recent, acme after it.
             s.recent = {"beta", "acme"};
         },
         Effect::LoadCatalog{.alias = "beta", .session = session}},
        {"ready: reloads the current workspace too", signed_in(), Action::LinkOpened{.link = to_d2},
         [](State& s) {
             // For the current workspace recent and current_workspace stay as they are, but the
             // catalog is emptied and loaded again.
             s.pending_link = to_d2;
             s.items = Items();
             s.launch_seq = launch + 1;
             s.status = Status::Loading{};
         },
         Effect::LoadCatalog{.alias = "acme", .session = session}},
        {"ready: refuses an unknown workspace and keeps what waits",
         with(signed_in(), [](State& s) { s.pending_link = to_d2; }), Action::LinkOpened{.link = {"gama", "g1"}},
         [](State& s) { s.warning = pt("warnings.linkRefused"); }, Effect::None{}},
    };
    expect_cases(cases);
}

// Signed-in state waiting for the catalog of current, with the link pending. The CatalogLoaded
// cases start here.
State catalog_arriving(deep_link::Link link, std::string current = "acme") {
    return with(signed_in(), [&](State& s) {
        s.status = Status::Loading{};
        s.items = Items();
        s.current_workspace = std::move(current);
        s.pending_link = std::move(link);
    });
}

// Expected end when the link cannot be opened: the catalog shown, the link dropped and a warning
// set.
void shown_and_refused(State& s) {
    s.items = items_of(acme_catalog());
    s.status = Status::Ready{};
    s.pending_link.reset();
    s.warning = pt("warnings.linkRefused");
}

TEST(LinksReducer, WaitingLinkAfterACatalog) {
    const Case cases[] = {
        {"opens its access in its own workspace", catalog_arriving(to_d2),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = acme_catalog()},
         [](State& s) {
             s.items = items_of(acme_catalog());
             s.status = Status::Ready{};
             s.pending_link.reset();
             // Opening the access shows an empty credential prompt for d2 and asks for the
             // credentials that may fill it.
             s.credential_dialog = CredentialDialog::empty_for("d2");
         },
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d2"}},
        {"moves on to its own workspace, still waiting", catalog_arriving(to_b1),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = acme_catalog()},
         [](State& s) {
             s.status = Status::Ready{};
             // The link names another workspace, so once acme is shown the reducer switches to
             // beta and keeps the link waiting.
             loads(s, "beta");
         },
         Effect::LoadCatalog{.alias = "beta", .session = session}},
        {"refuses an access its workspace lacks", catalog_arriving({"acme", "gone"}),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = acme_catalog()}, shown_and_refused,
         Effect::None{}},
        // Access ids are the service's, per workspace: "d2" of an unknown workspace is not acme's d2.
        {"never opens an access of the same id in another workspace", catalog_arriving({"gama", "d2"}),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = acme_catalog()}, shown_and_refused,
         Effect::None{}},
    };
    expect_cases(cases);
}

// The whole road of a link opened while signed out: it waits for the login, moves the workspace
// list to its workspace, and opens its access once that catalog is shown.
TEST(LinksReducer, LinkOpenedWhileSignedOutOpensItsAccessAfterTheLogin) {
    State state = signed_out();
    update(state, Action::LinkOpened{.link = to_b1});
    // The session number is read from the StartLogin effect and passed on every later reply,
    // because replies of another session are ignored.
    const auto login = std::get<Effect::StartLogin>(update(state, Action::LoginPressed{}).value);
    EXPECT_EQ(update(state, Action::LoginFinished{.session = login.session, .error = std::nullopt}),
              (Effect{Effect::LoadContext{.session = login.session}}));
    const std::vector<api::Workspace> listed{workspace("acme"), workspace("beta")};
    // The workspace list arriving loads beta, the link's workspace.
    EXPECT_EQ(update(state, Action::WorkspacesLoaded{.session = login.session, .result = listed}),
              (Effect{Effect::LoadCatalog{.alias = "beta", .session = login.session}}));
    EXPECT_EQ(state.pending_link, to_b1);
    // b1 has a bound credential, so the access opens a session directly with seq 1 instead of
    // showing a prompt.
    const std::vector<api::Access> beta{access("b0"), with_credential(access("b1"))};
    const Effect opened =
        update(state, Action::CatalogLoaded{.workspace = "beta", .session = login.session, .result = beta});
    EXPECT_EQ(opened, (Effect{Effect::OpenSession{.workspace = "beta",
                                                  .session = login.session,
                                                  .access_id = "b1",
                                                  .credential = bound,
                                                  .seq = 1}}));
    EXPECT_EQ(state.pending_link, std::nullopt);
    // connecting_as records the access and its identity in the domain, backslash, user form that
    // identity_of makes.
    EXPECT_EQ(state.connecting_as, (ConnectingAs{.access_id = "b1", .identity = "CORP\\ana"}));
}

}  // namespace
}  // namespace ombrivale::state
