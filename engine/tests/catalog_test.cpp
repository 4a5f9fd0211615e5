/*
 * Tests the reducer's catalog and workspace arms by table: each case gives a starting state, an
 * action, the change expected on that state and the expected effect, and `expect_cases` checks
 * them. The helpers build signed-in states with many parts filled, so a case shows what an action
 * resets and what it keeps. Further tests trace stale catalog answers, the closing of workspace
 * windows when the list makes another workspace current, and the three-entry `recent` list.
 */
#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// Ids distinct from the acme catalog's, so an answer applied to the wrong workspace would show in
// the compared items.
const std::vector<api::Access> beta_catalog{access("b1"), access("b2")};

// What choosing another workspace does to a signed-in state, besides the alias and `recent`.
void switched_to(State& s, const std::string& alias) {
    // Mirrors `load_workspace` with `close_workspace_windows`; `recent` is left to each case,
    // since it depends on the starting list.
    s.current_workspace = alias;
    s.items = Items();
    s.credential_dialog.reset();
    s.connecting_as.reset();
    // `load_workspace` moves the launch number on exactly once.
    s.launch_seq = launch + 1;
    s.warning.reset();
    s.status = Status::Loading{};
    s.credentials_open = false;
    s.credentials.clear();
    s.credentials_status = CredentialsStatus::Loading{};
    s.change_password.reset();
    s.remove_confirm.reset();
    s.new_key.reset();
}

// The change runs after the status is set, so a case can also alter the workspace, link or windows
// of a loading state.
State loading(std::function<void(State&)> change = no_change) {
    return with(signed_in(), [&](State& s) {
        s.status = Status::Loading{};
        change(s);
    });
}

// A signed-in state with every part that a workspace switch resets filled in.
State busy() {
    // Every field here is set away from its signed-in value, so a case's expected change lists
    // exactly what the action resets; those it leaves out, such as `search` and `notice`, must
    // survive.
    return with(signed_in(), [](State& s) {
        s.panel_open = true;
        s.workspace_query = "be";
        s.warning = "aviso";
        s.credential_dialog = CredentialDialog::empty_for("d2");
        s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"};
        s.credentials_open = true;
        s.credentials = {stored("c1")};
        s.credentials_status = CredentialsStatus::Ready{};
        s.change_password = ChangePasswordDialog{};
        s.remove_confirm = stored("c1");
        s.new_key = NewKeyDialog{};
        s.pending_link = deep_link::Link{"acme", "d1"};
        s.search = "acesso";
        s.notice = "nota";
    });
}

TEST(CatalogReducer, Arms) {
    const Case
        cases
            [] =
                {
                    {"search as typed", signed_in(), Action::SearchChanged{.query = " João "},
                     [](State& s) { s.search = " João "; }, Effect::None{}},
                    {"selecting the current workspace only closes the panel and switcher", busy(),
                     Action::WorkspaceSelected{.alias = "acme"},
                     [](State& s) {
                         // The same workspace loads nothing: the prompt, credentials window,
                         // warning and link from `busy` all stay.
                         s.panel_open = false;
                         s.workspace_query.reset();
                     },
                     Effect::None{}},
                    {"selecting another workspace drops the link and loads it", busy(),
                     Action::WorkspaceSelected{.alias = "beta"},
                     [](State& s) {
                         // Another workspace drops the waiting link, then everything `switched_to`
                         // lists; `search` and `notice` stay as `busy` set them.
                         s.panel_open = false;
                         s.workspace_query.reset();
                         s.pending_link.reset();
                         switched_to(s, "beta");
                         // The chosen alias goes to the front of `recent`, ahead of acme.
                         s.recent = {"beta", "acme"};
                     },
                     Effect::LoadCatalog{.alias = "beta", .session = session}},
                    {"refresh while ready", signed_in(), Action::RefreshPressed{},
                     [](State& s) { s.status = Status::Loading{}; },
                     Effect::LoadCatalog{.alias = "acme", .session = session}},
                    {"refresh while loading", loading(), Action::RefreshPressed{}, no_change, Effect::None{}},
                    {"refresh without a workspace", with(signed_in(), [](State& s) { s.current_workspace.reset(); }),
                     Action::RefreshPressed{}, no_change, Effect::None{}},
                    {"workspaces failed", loading(),
                     Action::WorkspacesLoaded{.session = session, .result = std::unexpected("503")},
                     [](State& s) { s.status = Status::Error{.message = "503", .retry = RetryKind::Context{}}; },
                     Effect::None{}},
                    {"workspaces keep the current one when listed", loading(),
                     Action::WorkspacesLoaded{.session = session,
                                              .result = std::vector{workspace("beta"), workspace("acme")}},
                     [](State& s) {
                         // Acme is listed, so it stays current and its catalog is asked for again;
                         // putting acme at the front of `recent` leaves the list as it was.
                         s.workspaces = {workspace("beta"), workspace("acme")};
                     },
                     Effect::LoadCatalog{.alias = "acme", .session = session}},
                    {"workspaces without the current one pick the first", loading(),
                     Action::WorkspacesLoaded{.session = session,
                                              .result = std::vector{workspace("beta"), workspace("gama")}},
                     [](State& s) {
                         // Acme is not listed, so `pick_workspace` falls to the first entry, and
                         // `recent` gains beta in front.
                         s.workspaces = {workspace("beta"), workspace("gama")};
                         s.current_workspace = "beta";
                         s.recent = {"beta", "acme"};
                     },
                     Effect::LoadCatalog{.alias = "beta", .session = session}},
                    {"no workspace at all", loading(),
                     Action::WorkspacesLoaded{.session = session, .result = std::vector<api::Workspace>{}},
                     [](State& s) {
                         // An empty list ends loading with nothing to ask for.
                         s.workspaces.clear();
                         s.status = Status::Ready{};
                     },
                     Effect::None{}},
                    {"workspaces move to a waiting link's workspace", loading([](State& s) {
                         // The link names beta while acme is still listed; the link wins, and the
                         // link itself stays pending until beta's catalog arrives.
                         s.pending_link = deep_link::Link{"beta", "b1"};
                     }),
                     Action::WorkspacesLoaded{.session = session,
                                              .result = std::vector{workspace("acme"), workspace("beta")}},
                     [](State& s) {
                         s.current_workspace = "beta";
                         s.recent = {"beta", "acme"};
                     },
                     Effect::LoadCatalog{.alias = "beta", .session = session}},
                    {"workspaces refuse a link of an unknown workspace",
                     loading(
                         [](State& s) {
                             s.pending_link = deep_link::Link{"gama", "g1"};
                         }),
                     Action::WorkspacesLoaded{.session = session,
                                              .result = std::vector{workspace("acme"), workspace("beta")}},
                     [](State& s) {
                         // A link to an unlisted workspace is dropped with a warning, and the
                         // current workspace loads as usual.
                         s.pending_link.reset();
                         s.warning = pt("warnings.linkRefused");
                     },
                     Effect::LoadCatalog{.alias = "acme", .session = session}},
                    {"workspaces of an earlier session", loading(),
                     Action::WorkspacesLoaded{.session = session - 1, .result = std::vector{workspace("gama")}},
                     no_change, Effect::None{}},
                    {"catalog failed", loading(),
                     Action::CatalogLoaded{.workspace = "acme", .session = session, .result = std::unexpected("500")},
                     [](State& s) {
                         // The retry names acme, so retrying reloads that catalog rather than the
                         // workspace list.
                         s.status = Status::Error{.message = "500", .retry = RetryKind::Workspace{.alias = "acme"}};
                     },
                     Effect::None{}},
                    {"catalog failed without a workspace", loading([](State& s) { s.current_workspace.reset(); }),
                     Action::CatalogLoaded{.workspace = "", .session = session, .result = std::unexpected("500")},
                     [](State& s) {
                         // With no workspace, `workspace()` gives the empty text, so an answer
                         // tagged "" still counts as current and its failure is shown.
                         s.status = Status::Error{.message = "500", .retry = RetryKind::Workspace{.alias = ""}};
                     },
                     Effect::None{}},
                    {"catalog shown", loading([](State& s) { s.current_workspace = "beta"; }),
                     Action::CatalogLoaded{.workspace = "beta", .session = session, .result = beta_catalog},
                     [](State& s) {
                         // Items built from the answer, and the status moves from Loading to
                         // Ready.
                         s.items = items_of(beta_catalog);
                         s.status = Status::Ready{};
                     },
                     Effect::None{}},
                };
    expect_cases(cases);
}

// A catalog that lands after the user switched workspace or signed out belongs to what is no longer
// shown: applied to the current workspace it would show another workspace's accesses under its
// name, or put the previous user's catalog back on the signed-out screen.
TEST(CatalogReducer, LateCatalogOfAnotherWorkspaceOrSessionChangesNothing) {
    // Each answer fails `is_current`: either its alias is no longer the current workspace or its
    // session is one behind.
    const Case cases[] = {
        {"answer for the workspace left", loading([](State& s) { s.current_workspace = "beta"; }),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = acme_catalog()}, no_change,
         Effect::None{}},
        {"failure for the workspace left", loading([](State& s) { s.current_workspace = "beta"; }),
         Action::CatalogLoaded{.workspace = "acme", .session = session, .result = std::unexpected("500")}, no_change,
         Effect::None{}},
        {"answer after a logout", signed_out(),
         Action::CatalogLoaded{.workspace = "", .session = session - 1, .result = acme_catalog()}, no_change,
         Effect::None{}},
        {"answer of the previous session for the same workspace", loading(),
         Action::CatalogLoaded{.workspace = "acme", .session = session - 1, .result = beta_catalog}, no_change,
         Effect::None{}},
    };
    expect_cases(cases);

    State state = signed_in();
    update(state, Action::WorkspaceSelected{.alias = "beta"});
    // The session still matches, since a workspace switch does not move `session_seq`; only the
    // alias, acme against beta, makes this answer stale, so the status stays Loading.
    update(state, Action::CatalogLoaded{.workspace = "acme", .session = session, .result = acme_catalog()});
    EXPECT_TRUE(std::holds_alternative<Status::Loading>(state.status.value));
    // Only the answer tagged beta is applied.
    update(state, Action::CatalogLoaded{.workspace = "beta", .session = session, .result = beta_catalog});
    EXPECT_EQ(state.items, items_of(beta_catalog));
    EXPECT_TRUE(std::holds_alternative<Status::Ready>(state.status.value));
}

// The credentials window, its sheets and the credential prompt ask the service about the workspace
// current when they opened; once the workspace list makes another one current, that answer is
// dropped as stale, so they close instead of waiting for it for ever. A first start (no workspace
// yet) and a stored workspace that is no longer listed both make another workspace current.
TEST(CatalogReducer, WorkspacesThatMakeAnotherWorkspaceCurrentCloseItsWindows) {
    // A loading state whose current workspace is `current`, with the prompt, credentials window
    // and every sheet open and busy.
    const auto windows_open = [](std::optional<std::string> current) {
        return loading([=](State& s) {
            s.current_workspace = current;
            s.items = Items();
            s.credential_dialog = CredentialDialog::empty_for("d2");
            s.credentials_open = true;
            s.credentials = {stored("c1")};
            s.credentials_status = CredentialsStatus::Ready{};
            s.change_password = ChangePasswordDialog{.credential_id = "c1", .submitting = true};
            s.remove_confirm = stored("c1");
            s.new_key = NewKeyDialog{.username = "deploy", .submitting = true};
        });
    };
    // The reset `close_workspace_windows` performs.
    const auto closed = [](State& s) {
        s.credential_dialog.reset();
        s.credentials_open = false;
        s.credentials.clear();
        s.credentials_status = CredentialsStatus::Loading{};
        s.change_password.reset();
        s.remove_confirm.reset();
        s.new_key.reset();
    };
    const std::vector listed{workspace("acme"), workspace("beta")};
    const Case cases[] = {
        {"first start: no workspace until the list", windows_open(std::nullopt),
         Action::WorkspacesLoaded{.session = session, .result = listed},
         [&](State& s) {
             // With no workspace yet, the first listed, acme, becomes current, so windows opened
             // before the list arrived close.
             closed(s);
             s.current_workspace = "acme";
         },
         Effect::LoadCatalog{.alias = "acme", .session = session}},
        {"the stored workspace is gone", windows_open("gone"),
         Action::WorkspacesLoaded{.session = session, .result = listed},
         [&](State& s) {
             // A stored alias missing from the list counts as another workspace becoming current.
             closed(s);
             s.current_workspace = "acme";
             s.recent = {"acme"};
         },
         Effect::LoadCatalog{.alias = "acme", .session = session}},
        {"a waiting link names another workspace",
         with(windows_open("acme"),
              [](State& s) {
                  s.pending_link = deep_link::Link{"beta", "b1"};
              }),
         Action::WorkspacesLoaded{.session = session, .result = listed},
         [&](State& s) {
             // Acme is listed, but the waiting link makes beta current, and the windows opened
             // under acme close.
             closed(s);
             s.current_workspace = "beta";
             s.recent = {"beta", "acme"};
         },
         Effect::LoadCatalog{.alias = "beta", .session = session}},
        {"the current workspace stays: its windows stay", windows_open("acme"),
         Action::WorkspacesLoaded{.session = session, .result = listed}, no_change,
         Effect::LoadCatalog{.alias = "acme", .session = session}},
    };
    // The last case keeps acme, so its windows stay open and their answers still count as current.
    expect_cases(cases);

    // Opened right after sign-in: the list the window asked for can no longer arrive.
    State state = loading([](State& s) {
        // No workspace and no recent entries: the state right after sign-in, before the list.
        s.current_workspace.reset();
        s.recent.clear();
    });
    // `workspace()` gives the empty text, so the request is tagged "".
    EXPECT_EQ(update(state, Action::CredentialsOpened{}),
              (Effect{Effect::LoadCredentials{.workspace = "", .session = session}}));
    // The list makes acme current, so that "" answer would now be stale; the window closes instead
    // of waiting for it.
    update(state, Action::WorkspacesLoaded{.session = session, .result = listed});
    EXPECT_FALSE(state.credentials_open);
    // Reopened, the window asks again, tagged with acme.
    EXPECT_EQ(update(state, Action::CredentialsOpened{}),
              (Effect{Effect::LoadCredentials{.workspace = "acme", .session = session}}));
}

TEST(CatalogReducer, RecentKeepsTheLastThreeCatalogsMostRecentFirst) {
    State state = signed_in();
    // Cleared so the signed-in workspace does not take a slot.
    state.recent.clear();
    // Each alias differs from the one current at that moment, so each selection loads: {a}, {b,
    // a}, {c, b, a}, then a moves to the front as {a, c, b}.
    for (const char* alias : {"a", "b", "c", "a"}) update(state, Action::WorkspaceSelected{.alias = alias});
    EXPECT_EQ(state.recent, (std::vector<std::string>{"a", "c", "b"}));
    // d gives {d, a, c, b}, cut to {d, a, c}; e gives {e, d, a, c}, cut to {e, d, a}.
    update(state, Action::WorkspaceSelected{.alias = "d"});
    update(state, Action::WorkspaceSelected{.alias = "e"});
    EXPECT_EQ(state.recent, (std::vector<std::string>{"e", "d", "a"}));
}

}  // namespace
}  // namespace ombrivale::state
