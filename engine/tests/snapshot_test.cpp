/*
 * Checks that Snapshot::of turns the engine state into the flat view the interface reads. Each
 * table row edits a fresh copy of signed_in() and describes the snapshot it should yield as an
 * edit of signed_in_snapshot. expect_same then compares the two field by field, so a failure names
 * the field. Further tests check section grouping and collapsing, and that a snapshot shares icon
 * bytes and the typed password with the state rather than copying them. They also check that a
 * snapshot stays unchanged as the state moves on, that an untouched item keeps its identity, and
 * that interface actions compare by their whole payload.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interface/action.h"
#include "interface/snapshot.h"
#include "reducer_cases.h"
#include "version.h"

namespace ombrivale::interface {
namespace {

using namespace state::testing;

// The accesses of signed_in() in display order (by name): d1, d2, off, t1.
AccessItems in_order(const state::State& state, std::vector<std::uint32_t> positions) {
    // Positions index state.items. The caller passes them in display order, which can differ from
    // the state's order, as the {0, 1, 3, 2} in signed_in_snapshot shows.
    return AccessItems(state::ItemSelection(state.items, std::move(positions)));
}

// Shorthand for a switcher entry. The baseline rows pass the alias as its label too.
WorkspaceItem item(std::string alias, std::string label) {
    return {.alias = std::move(alias), .label = std::move(label)};
}

// What signed_in() shows, field by field.
Snapshot signed_in_snapshot(const state::State& state) {
    // Built from the state the case has already edited, so the items it picks come from the same
    // Items that Snapshot::of reads.
    Snapshot snapshot;
    snapshot.status = Status::ready{};
    // A single untitled, open "others" section holds every access in display order.
    snapshot.sections = {
        {.key = "others", .title = std::nullopt, .collapsed = false, .items = in_order(state, {0, 1, 3, 2})}};
    snapshot.empty = false;
    snapshot.currentWorkspace = item("acme", "acme");
    snapshot.switchRecent = {item("acme", "acme")};
    snapshot.switchResults = {item("acme", "acme"), item("beta", "beta")};
    snapshot.user = {"Ana Maria", "ana@example.com"};
    snapshot.initials = "AM";
    // The snapshot shows the resolved language. The row that sets s.lang to En confirms that this
    // field follows it.
    snapshot.language = lang;
    snapshot.version = std::string(program_version);
    // The signed-in baseline expects the credentials window's list still loading.
    snapshot.credentialsStatus = CredentialsStatus::loading{};
    return snapshot;
}

// A credential prompt for d2 with the given typed user name and password. Every other field keeps
// the defaults of empty_for.
state::CredentialDialog prompt(std::string username, std::string_view password) {
    auto dialog = state::CredentialDialog::empty_for("d2");
    dialog.username = std::move(username);
    dialog.password = state::SecretText(password);
    return dialog;
}

// The prompt as the snapshot should show it: no stored list, storing offered and ticked, and no
// error. The store label and whether it can be submitted are what each row varies.
CredentialDialog shown_prompt(std::string username, std::string_view password, std::string label, bool can_submit) {
    return {.accessId = "d2",
            .stored = std::nullopt,
            .storeAvailable = true,
            .selectedId = std::nullopt,
            .username = std::move(username),
            .domain = "",
            .password = SecretText(password),
            .store = true,
            .storeLabel = std::move(label),
            .error = std::nullopt,
            .canSubmit = can_submit};
}

// Each field by name, so a failing row says which field differs.
void expect_same(const Snapshot& want, const Snapshot& got) {
// EXPECT_TRUE over == needs no gtest printer for the field's type, and #field puts the field's
// name into the failure message.
#define OMB_EXPECT_FIELD(field) EXPECT_TRUE(want.field == got.field) << "field " #field " differs"
    OMB_EXPECT_FIELD(status);
    OMB_EXPECT_FIELD(search);
    OMB_EXPECT_FIELD(sections);
    OMB_EXPECT_FIELD(empty);
    OMB_EXPECT_FIELD(currentWorkspace);
    OMB_EXPECT_FIELD(switchRecent);
    OMB_EXPECT_FIELD(switchResults);
    OMB_EXPECT_FIELD(workspaceQuery);
    OMB_EXPECT_FIELD(notice);
    OMB_EXPECT_FIELD(warning);
    OMB_EXPECT_FIELD(credentialDialog);
    OMB_EXPECT_FIELD(connectingAs);
    OMB_EXPECT_FIELD(updateNotice);
    OMB_EXPECT_FIELD(updateChecking);
    OMB_EXPECT_FIELD(panelOpen);
    OMB_EXPECT_FIELD(prefsOpen);
    OMB_EXPECT_FIELD(user);
    OMB_EXPECT_FIELD(initials);
    OMB_EXPECT_FIELD(dark);
    OMB_EXPECT_FIELD(preferences);
    OMB_EXPECT_FIELD(language);
    OMB_EXPECT_FIELD(version);
    OMB_EXPECT_FIELD(credentialsOpen);
    OMB_EXPECT_FIELD(credentialsStatus);
    OMB_EXPECT_FIELD(credentials);
    OMB_EXPECT_FIELD(changePasswordDialog);
    OMB_EXPECT_FIELD(removeCredentialConfirm);
    OMB_EXPECT_FIELD(newKeyDialog);
#undef OMB_EXPECT_FIELD
    // The whole-object comparison still fails if Snapshot gains a field that is missing from the
    // list above.
    EXPECT_TRUE(want == got) << "the snapshots differ";
}

TEST(Snapshot, DerivedFromTheState) {
    // The same stored credential feeds both the state and the expected snapshot of the credentials
    // window row.
    const auto stored = state::testing::stored("p1", "ana", "CORP");
    // Built outside the table so that the expected side can reuse its result through the
    // by-reference capture.
    state::NewKeyDialog new_key;
    new_key.mode = KeyDialogMode::Generate;
    new_key.username = "ana";
    new_key.submitting = true;
    new_key.result = SavedCredential{"k9",
                                     "ana",
                                     "",
                                     api::credential::CredentialKind::Key,
                                     api::credential::CredentialOrigin::Generated,
                                     "ssh-ed25519 AAAA",
                                     "SHA256:x"};
    // given edits the signed-in state and shown edits the baseline snapshot, so each row states
    // only what differs from signed_in().
    struct Case {
        const char* name;
        std::function<void(state::State&)> given;
        std::function<void(Snapshot&)> shown;
    } cases[] = {
        {"as signed in", no_change, [](Snapshot&) {}},
        {"an error shows its message, not what a retry repeats",
         [](state::State& s) {
             // The retry target stays in the state. The snapshot's error carries the message
             // alone.
             s.status =
                 state::Status::Error{.message = "falhou", .retry = state::RetryKind::Workspace{.alias = "acme"}};
         },
         [](Snapshot& s) { s.status = Status::error{.message = "falhou"}; }},
        {"logging in before the address is known", [](state::State& s) { s.status = state::Status::LoggingIn{}; },
         [](Snapshot& s) { s.status = Status::loggingIn{}; }},
        {"logging in with the address",
         [](state::State& s) { s.status = state::Status::LoggingIn{.url = "https://idp/auth"}; },
         [](Snapshot& s) { s.status = Status::loggingIn{.url = "https://idp/auth"}; }},
        {"signed out", [](state::State& s) { s.status = state::Status::LoggedOut{}; },
         [](Snapshot& s) { s.status = Status::loggedOut{}; }},
        {"at start the seeded workspace stands alone until the list arrives",
         [](state::State& s) {
             // With the workspace list not yet loaded, the switcher lists nothing, yet
             // currentWorkspace still shows the seeded alias.
             s.status = state::Status::Loading{};
             s.workspaces.clear();
         },
         [](Snapshot& s) {
             s.status = Status::loading{};
             s.switchRecent.clear();
             s.switchResults.clear();
         }},
        {"a name labels its workspace, even an empty one",
         [](state::State& s) {
             // Results list beta before acme, and only acme counts as recent. An empty name
             // becomes an empty label rather than falling back to the alias.
             s.workspaces = {{"acme", "Acme Ltda", true}, {"beta", "", true}};
         },
         [](Snapshot& s) {
             s.currentWorkspace = item("acme", "Acme Ltda");
             s.switchRecent = {item("acme", "Acme Ltda")};
             s.switchResults = {item("beta", ""), item("acme", "Acme Ltda")};
         }},
        {"the switcher open with its query", [](state::State& s) { s.workspace_query = "BE"; },
         [](Snapshot& s) {
             // "BE" matches beta regardless of case, and while a query is typed the recent list is
             // left empty.
             s.workspaceQuery = "BE";
             s.switchRecent.clear();
             s.switchResults = {item("beta", "beta")};
         }},
        {"the switcher just opened", [](state::State& s) { s.workspace_query = ""; },
         [](Snapshot& s) { s.workspaceQuery = ""; }},
        {"the system theme follows the appearance reported", [](state::State& s) { s.dark = true; },
         [](Snapshot& s) { s.dark = true; }},
        {"the dark theme is dark whatever the appearance",
         [](state::State& s) { s.preferences.theme = local_state::Theme::Dark; },
         [](Snapshot& s) {
             // Under the dark theme the snapshot is dark even though the reported appearance in
             // the state stays light.
             s.preferences.theme = local_state::Theme::Dark;
             s.dark = true;
         }},
        {"the light theme is light whatever the appearance",
         [](state::State& s) {
             // The reported appearance is dark, yet under the light theme the snapshot keeps dark
             // false.
             s.preferences.theme = local_state::Theme::Light;
             s.dark = true;
         },
         [](Snapshot& s) { s.preferences.theme = local_state::Theme::Light; }},
        {"the language as chosen and as resolved",
         [](state::State& s) {
             // The preferences keep System as chosen while language shows the resolved En.
             // Collapsing favorites changes no section here because the baseline shows none.
             s.preferences.language = i18n::Language::System;
             s.preferences.collapsed_sections = {"favorites"};
             s.lang = i18n::Language::En;
         },
         [](Snapshot& s) {
             s.preferences.collapsed_sections = {"favorites"};
             s.language = i18n::Language::En;
         }},
        {"a prompt with a user name of white space cannot be submitted",
         [](state::State& s) { s.credential_dialog = prompt("  ", "x"); },
         [](Snapshot& s) { s.credentialDialog = shown_prompt("  ", "x", pt("dialogs.credential.store"), false); }},
        {"a prompt reopened after a refusal offers to update the stored credential",
         [](state::State& s) {
             s.credential_dialog = prompt("ana", "x");
             // update_stored switches the store label to the update wording, and the refusal's
             // error is carried through.
             s.credential_dialog->update_stored = true;
             s.credential_dialog->error = "recusada";
         },
         [](Snapshot& s) {
             s.credentialDialog = shown_prompt("ana", "x", pt("dialogs.credential.updateStored"), true);
             s.credentialDialog->error = "recusada";
         }},
        {"a stored credential chosen can be submitted with empty fields; an empty list stays a list",
         [&](state::State& s) {
             // The text fields are empty, yet the prompt can be submitted because a stored
             // credential is selected. An empty stored list stays an engaged optional and is not
             // turned into nullopt.
             s.credential_dialog = prompt("", "");
             s.credential_dialog->stored = std::vector<state::StoredCredential>{};
             s.credential_dialog->selected_id = "p1";
             s.credential_dialog->store_available = false;
         },
         [](Snapshot& s) {
             s.credentialDialog = shown_prompt("", "", pt("dialogs.credential.store"), true);
             s.credentialDialog->stored = std::vector<StoredCredential>{};
             s.credentialDialog->selectedId = "p1";
             s.credentialDialog->storeAvailable = false;
         }},
        {"whom a launch connects as",
         [](state::State& s) { s.connecting_as = state::ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"}; },
         [](Snapshot& s) { s.connectingAs = ConnectingAs{.accessId = "d1", .identity = "CORP\\ana"}; }},
        {"notice, warning, update and panels",
         [](state::State& s) {
             // Each of these state fields maps one to one onto its snapshot field.
             // update_check_asked shows as updateChecking.
             s.notice = "aviso";
             s.warning = "cuidado";
             s.update_notice =
                 UpdateNotice{.version = "0.8.0", .mandatory = true, .downloading = true, .downloaded = false};
             s.update_check_asked = true;
             s.panel_open = true;
             s.prefs_open = true;
         },
         [](Snapshot& s) {
             s.notice = "aviso";
             s.warning = "cuidado";
             s.updateNotice =
                 UpdateNotice{.version = "0.8.0", .mandatory = true, .downloading = true, .downloaded = false};
             s.updateChecking = true;
             s.panelOpen = true;
             s.prefsOpen = true;
         }},
        {"the credentials window with its dialogs",
         [&](state::State& s) {
             // The window's dialogs map field for field, including the mismatch flag and both
             // SecretText values of the password change.
             s.credentials_open = true;
             s.credentials_status = state::CredentialsStatus::Error{.message = "indisponível"};
             s.credentials = {stored};
             s.remove_confirm = stored;
             s.change_password = state::ChangePasswordDialog{.credential_id = "p1",
                                                             .username = "ana",
                                                             .domain = "CORP",
                                                             .password = state::SecretText("n0va"),
                                                             .confirm = state::SecretText("n0v"),
                                                             .mismatch = true,
                                                             .submitting = false};
             s.new_key = new_key;
         },
         [&](Snapshot& s) {
             s.credentialsOpen = true;
             s.credentialsStatus = CredentialsStatus::error{.message = "indisponível"};
             s.credentials = {stored};
             s.removeCredentialConfirm = stored;
             s.changePasswordDialog = ChangePasswordDialog{.credentialId = "p1",
                                                           .username = "ana",
                                                           .domain = "CORP",
                                                           .password = SecretText("n0va"),
                                                           .confirm = SecretText("n0v"),
                                                           .mismatch = true,
                                                           .submitting = false};
             // Key dialog fields that new_key leaves unset show as empty.
             s.newKeyDialog = NewKeyDialog{.mode = KeyDialogMode::Generate,
                                           .username = "ana",
                                           .privateKey = {},
                                           .passphrase = {},
                                           .submitting = true,
                                           .result = new_key.result};
         }},
        {"a workspace without a credential store",
         [](state::State& s) { s.credentials_status = state::CredentialsStatus::NotConfigured{}; },
         [](Snapshot& s) { s.credentialsStatus = CredentialsStatus::notConfigured{}; }},
        {"no items: no section, and empty", [](state::State& s) { s.items = state::Items(); },
         [](Snapshot& s) {
             // With no items there is no section at all, not an empty "others", and empty is true.
             s.sections.clear();
             s.empty = true;
         }},
        {"a search that matches nothing", [](state::State& s) { s.search = "zz"; },
         [](Snapshot& s) {
             // A search with no match keeps the query shown but drops every section.
             s.search = "zz";
             s.sections.clear();
             s.empty = true;
         }},
    };
    // Each row starts from a fresh signed_in(), so no row sees another's edits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state::State given = signed_in();
        c.given(given);
        Snapshot want = signed_in_snapshot(given);
        c.shown(want);
        expect_same(want, Snapshot::of(given));
    }
}

// Favourites come first, then one section per category keyed "category:" plus its id and titled
// with its name, then "others". A key listed in collapsed_sections collapses that section.
TEST(Snapshot, SectionsCarryKeysTitlesAndAccesses) {
    state::State given = signed_in();
    api::Access terminal = access("t1", api::ConnectionKind::Terminal);
    terminal.category = api::CategoryRef{"42", "Servidores", 3};
    terminal.favorite = true;
    // t1 is the only favourite and the only access with category 42, so it is what gives both the
    // favorites and the category section.
    given.items = items_of({access("d1"), terminal, offline(access("off"))});
    given.preferences.collapsed_sections = {"category:42"};

    const Snapshot snapshot = Snapshot::of(given);
    ASSERT_EQ(snapshot.sections.size(), 3U);
    EXPECT_EQ(snapshot.sections[0].key, "favorites");
    EXPECT_EQ(snapshot.sections[0].title, pt("catalog.sections.favorites"));
    EXPECT_EQ(snapshot.sections[1].key, "category:42");
    EXPECT_EQ(snapshot.sections[1].title, "Servidores");
    EXPECT_TRUE(snapshot.sections[1].collapsed);
    EXPECT_EQ(snapshot.sections[2].key, "others");
    // The access helper names each access "Acesso" plus its id. The kind, online and favourite
    // flags come from the access itself.
    EXPECT_EQ(snapshot.sections[0].items[0], (AccessItem{.id = "t1",
                                                         .name = "Acesso t1",
                                                         .kind = api::ConnectionKind::Terminal,
                                                         .online = true,
                                                         .favorite = true,
                                                         .icon = std::nullopt}));
    // "others" keeps d1 and the offline access, with d1 first. Favourites and categorised accesses
    // are not repeated there.
    ASSERT_EQ(snapshot.sections[2].items.size(), 2U);
    EXPECT_EQ(snapshot.sections[2].items[1], (AccessItem{.id = "off",
                                                         .name = "Acesso off",
                                                         .kind = api::ConnectionKind::Desktop,
                                                         .online = false,
                                                         .favorite = false,
                                                         .icon = std::nullopt}));
}

// A snapshot already handed out keeps showing what it was made from, and holds the icon image and
// the typed password where the state holds them instead of copies.
TEST(Snapshot, SharesImagesAndSecretsAndNeverChangesAfterwards) {
    state::State given = signed_in();
    given.credential_dialog = prompt("ana", "s3gredo");
    // Taken before the changes, so afterwards it must still show d2 with no icon and not a
    // favourite.
    const Snapshot before = Snapshot::of(given);

    // A 20 KiB buffer whose address the snapshot's icon must share.
    const state::ItemIcon png{.bytes = state::Shared<std::string>(std::string(20 * 1024, '\0')),
                              .content_type = "image/png"};
    // Both actions carry the signed-in workspace and session, so the reducer applies them.
    state::update(given, state::Action::IconLoaded{.workspace = "acme", .session = session, .id = "d2", .icon = png});
    state::update(given, state::Action::ToggleFavorite{.id = "d2"});
    const Snapshot after = Snapshot::of(given);

    const AccessItem d2_before = before.sections[0].items[1];
    EXPECT_EQ(d2_before.id, "d2");
    EXPECT_FALSE(d2_before.icon.has_value());
    EXPECT_FALSE(d2_before.favorite);

    const AccessItem d2_after = after.sections[1].items[1];
    // The id is asserted before the icon is read, so a shifted position fails here instead of on a
    // wrong item.
    ASSERT_EQ(d2_after.id, "d2");
    ASSERT_TRUE(d2_after.icon.has_value());
    EXPECT_EQ(d2_after.icon->mime, "image/png");
    // The same address shows the snapshot holds the state's bytes rather than a copy.
    EXPECT_EQ(d2_after.icon->data.address(), png.bytes.address());
    EXPECT_EQ(d2_after.icon->data->size(), 20U * 1024);

    // The password view points into the same buffer in the state and in the snapshot.
    EXPECT_EQ(after.credentialDialog->password.view().data(), given.credential_dialog->password.view().data());
}

// A reader diffing two snapshots tells a changed item from an unchanged one by its identity.
TEST(Snapshot, AnItemKeepsItsIdentityUntilItChanges) {
    state::State given = signed_in();
    const Snapshot before = Snapshot::of(given);
    // The search alone leaves d1 as it was, so its identity must hold. The icon then changes d2,
    // so its identity must differ.
    state::update(given, state::Action::SearchChanged{.query = "acesso"});
    const state::ItemIcon png{.bytes = state::Shared<std::string>(std::string("png")), .content_type = "image/png"};
    state::update(given, state::Action::IconLoaded{.workspace = "acme", .session = session, .id = "d2", .icon = png});
    const Snapshot after = Snapshot::of(given);

    const AccessItems& was = before.sections[0].items;
    const AccessItems& now = after.sections[0].items;
    // Asserting the ids first ensures the identity checks compare the same accesses.
    ASSERT_EQ(now.id(0), "d1");
    ASSERT_EQ(now.id(1), "d2");
    EXPECT_EQ(was.identity(0), now.identity(0));
    EXPECT_NE(was.identity(1), now.identity(1));
}

// An absent credential choice differs from an empty id, and spaces in a query are kept rather than
// trimmed. Equal secrets compare equal, as for any other payload.
TEST(InterfaceAction, PayloadsCompareWholeAndAnAbsentChoiceIsAChoice) {
    EXPECT_NE(Action(Action::credentialSelected{.credentialId = std::nullopt}),
              Action(Action::credentialSelected{.credentialId = ""}));
    EXPECT_NE(Action(Action::searchChanged{.query = " ana "}), Action(Action::searchChanged{.query = "ana"}));
    EXPECT_EQ(Action(Action::credentialPasswordChanged{.value = SecretText("x")}),
              Action(Action::credentialPasswordChanged{.value = SecretText("x")}));
}

}  // namespace
}  // namespace ombrivale::interface
