/*
 * Checks that each action naming an access id absent from the catalog leaves the catalog alone,
 * over catalogs of zero, one and two accesses. Each Case gives a starting state, the action, the
 * edit expected on that state and the expected effect, and expect_cases runs them. Most rows
 * expect no change at all. The others move only the prompt, the pending launch, the launch
 * sequence or the pending link. A launch that opened with a stored credential still asks to bind
 * that credential to the id.
 */
#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;
using session_launch::SessionOutcome;

// The credential the linking, saving and stored-launch rows carry for the unknown access.
const api::CredentialRef other{"c9", "bob", ""};

// signed_in() with its items replaced by the given catalog.
State showing(const std::vector<api::Access>& catalog) {
    return with(signed_in(), [&](State& s) { s.items = items_of(catalog); });
}

// Every action that names an access, naming one the catalog does not hold ("gone": removed since,
// or mistyped in a link), in the small catalogs where looking an id up has its edges: none, one
// access and two.
TEST(UnknownIds, EveryActionNamingAnAccessFindsNothing) {
    // Zero, one and two accesses, the sizes where an id lookup has its edges. d1 carries a
    // credential in both non-empty catalogs.
    const std::vector<std::vector<api::Access>> catalogs{{},
                                                         {with_credential(access("d1"))},
                                                         {with_credential(access("d1")), access("d2")}};
    for (const auto& catalog : catalogs) {
        SCOPED_TRACE(::testing::Message() << "a catalog of " << catalog.size() << " accesses");
        const State shown = showing(catalog);
        // A launch in progress for the unknown id, which the finished-launch rows close.
        const State launching =
            with(shown, [](State& s) { s.connecting_as = ConnectingAs{.access_id = "gone", .identity = "bob"}; });
        const State prompting =
            with(shown, [](State& s) { s.credential_dialog = CredentialDialog::empty_for("gone"); });
        // A finished launch clears connecting_as whatever became of the access.
        const auto not_connecting = [](State& s) { s.connecting_as.reset(); };
        // Leaves the launch and opens a fresh prompt for the unknown id.
        const auto prompt_for_gone = [](State& s) {
            s.connecting_as.reset();
            s.credential_dialog = CredentialDialog::empty_for("gone");
        };
        // The effect that asks for the stored credential list of a prompt on the unknown id, in
        // the live workspace and session.
        const Effect::LoadDialogCredentials list_for_gone{.workspace = "acme", .session = session, .access_id = "gone"};
        // A finished launch of the unknown id in the live session and launch sequence; only the
        // logon and the outcome vary.
        const auto finished = [](LogonChoice logon, SessionOutcome outcome) {
            return Action::LaunchFinished{.session = session,
                                          .access_id = "gone",
                                          .logon = logon,
                                          .outcome = outcome,
                                          .seq = launch};
        };
        const Case cases[] = {
            {"clicked", shown, Action::AccessClicked{.id = "gone"}, no_change, Effect::None{}},
            {"favourite toggled", shown, Action::ToggleFavorite{.id = "gone"}, no_change, Effect::None{}},
            {"favourite refused", shown,
             Action::FavoriteSaved{.workspace = "acme",
                                   .session = session,
                                   .id = "gone",
                                   .favorite = true,
                                   .ok = false},
             no_change, Effect::None{}},
            {"icon loaded", shown,
             Action::IconLoaded{.workspace = "acme",
                                .session = session,
                                .id = "gone",
                                .icon = ItemIcon{.bytes = Shared<std::string>("png"), .content_type = "image/png"}},
             no_change, Effect::None{}},
            {"credential linked", shown,
             Action::CredentialLinked{.workspace = "acme",
                                      .session = session,
                                      .access_id = "gone",
                                      .credential = other},
             no_change, Effect::None{}},
            {"credential requested", shown,
             Action::CredentialRequested{.workspace = "acme",
                                         .session = session,
                                         .access_id = "gone",
                                         .username = "bob",
                                         .domain = ""},
             no_change, Effect::None{}},
            {"binding saved", shown,
             Action::ConnectionCredentialSaved{.workspace = "acme",
                                               .session = session,
                                               .access_id = "gone",
                                               .result = other},
             no_change, Effect::None{}},
            {"stored credentials for its prompt: no bound one to preselect", prompting,
             Action::DialogCredentialsLoaded{.workspace = "acme",
                                             .session = session,
                                             .access_id = "gone",
                                             .result = std::vector<StoredCredential>{stored("p1")}},
             [](State& s) {
                 // The list reaches the prompt, and p1 is expected as selected even though the id
                 // is not in the catalog.
                 s.credential_dialog->stored = std::vector<StoredCredential>{stored("p1")};
                 s.credential_dialog->selected_id = "p1";
             },
             Effect::None{}},
            {"another credential asked for", shown, Action::UseOtherCredentialRequested{.id = "gone"},
             [&](State& s) {
                 // Asking for another credential opens a prompt for the id, moves launch_seq one
                 // past the live launch, and asks for the stored list.
                 prompt_for_gone(s);
                 s.launch_seq = launch + 1;
             },
             Effect{list_for_gone}},
            {"opened with a stored credential: bound to the id", launching,
             finished(LogonChoice::Stored{.credential = other}, {SessionOutcome::Opened{}}), not_connecting,
             Effect::SetConnectionCredential{.workspace = "acme",
                                             .session = session,
                                             .access_id = "gone",
                                             .credential = other}},
            {"opened with a typed credential the session stored", launching,
             finished(LogonChoice::Typed{.username = "bob", .domain = "", .store = true},
                      {SessionOutcome::Opened{other}}),
             not_connecting, Effect::None{}},
            {"its stored credential not found", launching,
             finished(LogonChoice::Stored{.credential = bound}, {SessionOutcome::CredentialNotFound{}}),
             prompt_for_gone, Effect{list_for_gone}},
            {"a link to it when its workspace's catalog arrives",
             with(shown,
                  [](State& s) {
                      // The catalog's arrival ends loading. The link to the unknown id is dropped
                      // and a link-refused warning is shown instead of a launch.
                      s.status = Status::Loading{};
                      s.pending_link = deep_link::Link{"acme", "gone"};
                  }),
             Action::CatalogLoaded{.workspace = "acme", .session = session, .result = catalog},
             [](State& s) {
                 s.status = Status::Ready{};
                 s.pending_link.reset();
                 s.warning = pt("warnings.linkRefused");
             },
             Effect::None{}},
        };
        // Each row is run against the current catalog, and the trace above tags any failure with
        // the catalog's size.
        expect_cases(cases);
    }
}

}  // namespace
}  // namespace ombrivale::state
