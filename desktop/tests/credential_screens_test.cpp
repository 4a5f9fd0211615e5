/*
 * Checks the pure presenter functions behind the credential sheets. Each test builds a snapshot or
 * dialog state by hand, calls the function, and compares the whole look value, text reference or
 * action it returns. The helper `stored` builds list entries. Table-driven cases run under
 * SCOPED_TRACE so that a failure names its case. In turn, the tests cover sheet dismissal, the
 * prompt's picker and focus, the manager's content and rows, parsing of the last-use time, the
 * sheet titles, the cleaning and isolation of text from the service, the new-key form, and the
 * secret form of the edited-field rule.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "presenters/credential_prompt.h"
#include "presenters/credential_sheets.h"
#include "presenters/credentials_manager.h"
#include "presenters/sheet_dismissal.h"
#include "rules/edited_field.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using api::credential::CredentialKind;
using api::credential::CredentialOrigin;
using interface::Action;
using interface::StoredCredential;

// Sets only the id, user name, domain and kind; every other field keeps its default. The domain
// defaults to empty, which the rows below show as no domain, and the kind defaults to a password.
StoredCredential stored(std::string id, std::string username, std::string domain = {},
                        CredentialKind kind = CredentialKind::Password) {
    StoredCredential credential;
    credential.id = std::move(id);
    credential.username = std::move(username);
    credential.domain = std::move(domain);
    credential.kind = kind;
    return credential;
}

// One snapshot, `all`, opens every sheet at once, so each of the five cases finds its own sheet
// showing. `none` is the same ready snapshot with no sheet open.
TEST(SheetDismissal, SendsTheClosingActionOnlyWhileTheSnapshotShowsTheSheet) {
    interface::Snapshot all = testing::ready({});
    all.credentialDialog = interface::CredentialDialog {};
    all.credentialsOpen = true;
    all.changePasswordDialog = interface::ChangePasswordDialog {};
    all.newKeyDialog = interface::NewKeyDialog {};
    // The remove confirmation counts as open while it holds the credential to be removed.
    all.removeCredentialConfirm = stored("c1", "ana");
    const interface::Snapshot none = testing::ready({});
    struct Case {
        const char* name;
        Sheet sheet;
        Action closing;
    };
    // Pairs each sheet with the one action its dismissal must send.
    const Case cases[] = {
        {"credential prompt", Sheet::CredentialPrompt, Action::credentialCancelled{}},
        {"credentials manager", Sheet::CredentialsManager, Action::credentialsClosed{}},
        {"change password", Sheet::ChangePassword, Action::changePasswordClosed{}},
        {"new key", Sheet::NewKey, Action::newKeyClosed{}},
        {"remove confirmation", Sheet::RemoveConfirm, Action::removeCredentialCancelled{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dismissal(c.sheet, &all), std::optional<Action>(c.closing));
        // The engine closed it already (and may open it again): a late dismissal sends nothing.
        EXPECT_EQ(dismissal(c.sheet, &none), std::nullopt);
        // A null snapshot, as before any has arrived, is treated like one where the sheet is
        // closed.
        EXPECT_EQ(dismissal(c.sheet, nullptr), std::nullopt);
    }
}

// The picker state follows `stored`: no list yet gives Loading, an empty list gives Nothing, and a
// non-empty list gives a Picker with one row per credential, followed by the `other` row.
TEST(CredentialPrompt, ShowsTheStoredCredentialsOrTheTypedFields) {
    const std::vector<StoredCredential> list = {stored("c1", "ana", "CORP"), stored("c2", "bob")};
    // The row with no id and no identity, which stands for typing a credential by hand; in these
    // cases it always ends the picker.
    const PickerRow other{std::nullopt, {}};
    struct Case {
        const char* name;
        std::optional<std::vector<StoredCredential>> stored;
        std::optional<std::string> selected;
        bool store_available;
        // The look is listed as the stored state, the picker rows, the index of the chosen row,
        // and then whether the typed fields show and whether the option to store them shows.
        PromptLook look;
    };
    // The chosen index comes from selectedId. "c1" gives 0. No selection with a list gives 2, the
    // `other` row. "gone" gives no index, yet the fields stay hidden because an id is still
    // selected. A domain is joined to the name with a backslash, as in CORP\ana.
    const Case cases[] = {
        {"still loading",
         std::nullopt,
         std::nullopt,
         true,
         {PromptLook::Stored::Loading, {}, std::nullopt, true, true}},
        {"nothing stored: no picker, the fields",
         std::vector<StoredCredential>{},
         std::nullopt,
         true,
         {PromptLook::Stored::Nothing, {}, std::nullopt, true, true}},
        {"a stored credential chosen hides the fields and the toggle",
         list,
         "c1",
         true,
         {PromptLook::Stored::Picker, {{"c1", "CORP\\ana"}, {"c2", "bob"}, other}, 0, false, false}},
        {"typing: the other row is chosen",
         list,
         std::nullopt,
         true,
         {PromptLook::Stored::Picker, {{"c1", "CORP\\ana"}, {"c2", "bob"}, other}, 2, true, true}},
        {"no storing where the workspace keeps none",
         std::vector<StoredCredential>{},
         std::nullopt,
         false,
         {PromptLook::Stored::Nothing, {}, std::nullopt, true, false}},
        {"a chosen id that is not listed",
         list,
         "gone",
         true,
         {PromptLook::Stored::Picker, {{"c1", "CORP\\ana"}, {"c2", "bob"}, other}, std::nullopt, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interface::CredentialDialog dialog;
        dialog.stored = c.stored;
        dialog.selectedId = c.selected;
        dialog.storeAvailable = c.store_available;
        EXPECT_EQ(prompt_look(dialog), c.look);
    }
    // Choosing the `other` row sends an empty id, which returns the prompt to the typed fields.
    EXPECT_EQ(picker_choice({"c2", "bob"}), Action(Action::credentialSelected{.credentialId = "c2"}));
    EXPECT_EQ(picker_choice(other), Action(Action::credentialSelected{.credentialId = std::nullopt}));
}

// As the cases show, the prompt starts on the password when a user name is present and the
// password is empty. The password is marked invalid only when an error is set and no new password
// has been typed yet.
TEST(CredentialPrompt, StartsOnTheFieldToFillAndMarksARefusedPassword) {
    struct Case {
        const char* name;
        std::string username;
        std::string password;
        std::optional<std::string> error;
        bool starts_on_password;
        bool password_invalid;
    };
    const Case cases[] = {
        {"a new prompt starts on the user name", "", "", std::nullopt, false, false},
        {"opened again after a refusal: the password to type again, marked", "ana", "",
         "O servidor recusou a credencial.", true, true},
        {"the password typed again is no longer marked", "ana", "nova", "O servidor recusou a credencial.", false,
         false},
        {"a name typed, no error", "ana", "", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interface::CredentialDialog dialog;
        // An empty list, rather than none, so that the prompt shows the fields instead of loading.
        dialog.stored = std::vector<StoredCredential>{};
        dialog.username = c.username;
        dialog.password = state::SecretText(c.password);
        dialog.error = c.error;
        const PromptLook look = prompt_look(dialog);
        EXPECT_EQ(look.starts_on_password, c.starts_on_password);
        EXPECT_EQ(look.password_invalid, c.password_invalid);
    }
}

// The status decides both outputs. The "failed" case still holds a credential but shows Error, so
// the status wins over the list. New keys are offered only once the list is ready, whether or not
// it is empty.
TEST(CredentialsManager, ContentAndNewKeysFollowTheListsState) {
    using Status = interface::CredentialsStatus;
    struct Case {
        const char* name;
        Status status;
        std::vector<StoredCredential> credentials;
        ManagerContent content;
        bool new_keys;
    };
    const Case cases[] = {
        {"loading", Status::loading{}, {}, ManagerContent::Loading, false},
        {"ready with credentials", Status::ready{}, {stored("c1", "ana")}, ManagerContent::List, true},
        {"ready and empty", Status::ready{}, {}, ManagerContent::Empty, true},
        {"not configured", Status::notConfigured{}, {}, ManagerContent::Unavailable, false},
        {"failed", Status::error{.message = "a api recusou"}, {stored("c1", "ana")}, ManagerContent::Error, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interface::Snapshot snapshot = testing::ready({});
        snapshot.credentialsStatus = c.status;
        snapshot.credentials = c.credentials;
        EXPECT_EQ(manager_content(snapshot), c.content);
        EXPECT_EQ(manager_offers_new_keys(snapshot), c.new_keys);
    }
}

TEST(CredentialsManager, RowsShowKindKeyAndDomain) {
    // A generated key carries a public key and a fingerprint, and both appear in its row.
    StoredCredential generated = stored("k1", "deploy", "", CredentialKind::Key);
    generated.origin = CredentialOrigin::Generated;
    generated.public_key = "ssh-ed25519 AAAA";
    generated.fingerprint = "SHA256:x";
    // A key with no origin set, a fingerprint, and no public key.
    StoredCredential no_origin = stored("k2", "ops", "CORP", CredentialKind::Key);
    no_origin.fingerprint = "SHA256:y";
    // A copy that differs only in its origin, so both cases must give the same row.
    StoredCredential imported = no_origin;
    imported.origin = CredentialOrigin::Imported;
    StoredCredential password = stored("p1", "ana", "CORP");
    // Set on a password only to show that the row ignores it for this kind.
    password.public_key = "never shown";
    struct Case {
        const char* name;
        StoredCredential credential;
        CredentialRowLook row;
    };
    // Wraps the identity in the Unicode first-strong-isolate and pop-directional-isolate marks,
    // the way the sheets place service text inside a sentence.
    const auto named = [](const char* key, const char* identity) {
        return TextRef{key, {{"identity", std::string("\u2068") + identity + "\u2069"}}};
    };
    // The public key, the fingerprint and the change action stay unset. The fingerprint is hidden
    // here because there is no public key to go with it.
    const CredentialRowLook imported_ops{.username = "ops",
                                         .domain = "CORP",
                                         .kind = {"credentials.kind.keyImported", {}},
                                         .remove = named("credentials.removeNamed", "CORP\\ops")};
    // A row is listed as user name, domain, kind label, public key, fingerprint, change action and
    // remove action. Only the password row has a change action, and an empty domain becomes no
    // domain.
    const Case cases[] = {
        {"a password, the only kind that changes",
         password,
         {"ana",
          "CORP",
          {"credentials.kind.password", {}},
          std::nullopt,
          std::nullopt,
          named("credentials.changePasswordDialog.title", "CORP\\ana"),
          named("credentials.removeNamed", "CORP\\ana")}},
        {"a generated key with its public half",
         generated,
         {"deploy",
          std::nullopt,
          {"credentials.kind.keyGenerated", {}},
          "ssh-ed25519 AAAA",
          "SHA256:x",
          std::nullopt,
          named("credentials.removeNamed", "deploy")}},
        {"a key without origin reads as imported, and without a public key shows no fingerprint", no_origin,
         imported_ops},
        {"an imported key", imported, imported_ops},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(credential_row(c.credential), c.row);
    }
}

// The parser accepts a date and time with Z or a ±hh:mm offset and optional fractional seconds of
// any length, and drops the fraction. For example, 12:20:30+02:00 less two hours is 10:20:30Z, and
// 07:50:30.5-02:30 plus 2h30 is 10:20:30.5, truncated to 10:20:30. The parser rejects text with no
// offset, a space before the time, a day the month lacks, hour 24, an offset without a colon,
// trailing text, a date alone, or nothing.
TEST(CredentialsManager, LastUseIsAnInternetDateTime) {
    using namespace std::chrono;
    const sys_seconds march_4 = sys_days(2025y / March / 4) + 10h + 20min + 30s;
    struct Case {
        const char* text;
        std::optional<sys_seconds> when;
    };
    const Case cases[] = {
        {"2025-03-04T10:20:30Z", march_4},
        {"2025-03-04T10:20:30.123Z", march_4},
        {"2025-03-04T10:20:30.123456789Z", march_4},
        {"2025-03-04T12:20:30+02:00", march_4},
        {"2025-03-04T07:50:30.5-02:30", march_4},
        {"2025-03-04T10:20:30", std::nullopt},
        {"2025-03-04 10:20:30Z", std::nullopt},
        {"2025-02-30T10:20:30Z", std::nullopt},
        {"2025-03-04T24:00:00Z", std::nullopt},
        {"2025-03-04T10:20:30+0200", std::nullopt},
        {"2025-03-04T10:20:30Zjunk", std::nullopt},
        {"2025-03-04", std::nullopt},
        {"not a date", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_last_used(c.text), c.when);
    }
    // Prints the seconds since the epoch, so the expected date argument can be computed exactly
    // from march_4.
    const auto format = [](sys_seconds when) { return std::to_string(when.time_since_epoch().count()); };
    EXPECT_EQ(last_used_label(std::nullopt, format), (TextRef{"credentials.neverUsed", {}}));
    // Text that does not parse falls back to the never-used label rather than failing.
    EXPECT_EQ(last_used_label("ontem", format), (TextRef{"credentials.neverUsed", {}}));
    EXPECT_EQ(last_used_label("2025-03-04T10:20:30.123Z", format),
              (TextRef{"credentials.lastUsedAt", {{"date", std::to_string(march_4.time_since_epoch().count())}}}));
}

TEST(CredentialSheets, TitlesNameTheCredential) {
    EXPECT_EQ(remove_title(stored("c1", "ana", "CORP")),
              (TextRef{"credentials.removeTitle", {{"identity", "\u2068CORP\\ana\u2069"}}}));
    EXPECT_EQ(remove_title(stored("c1", "ana")),
              (TextRef{"credentials.removeTitle", {{"identity", "\u2068ana\u2069"}}}));
    // With no credential, the identity is empty and carries no isolate marks.
    EXPECT_EQ(remove_title(std::nullopt), (TextRef{"credentials.removeTitle", {{"identity", ""}}}));
    interface::ChangePasswordDialog change;
    change.username = "ana";
    EXPECT_EQ(change_password_title(change),
              (TextRef{"credentials.changePasswordDialog.title", {{"identity", "\u2068ana\u2069"}}}));
    change.domain = "CORP";
    EXPECT_EQ(change_password_title(change),
              (TextRef{"credentials.changePasswordDialog.title", {{"identity", "\u2068CORP\\ana\u2069"}}}));
}

// A user name or domain from the service can neither turn the text around it (an override, an
// isolate closed early) nor break it over lines, in the lists and in the sentences that name it.
TEST(CredentialScreens, ServiceTextIsShownOnOneLineAndIsolatedInSentences) {
    struct Case {
        const char* name;
        std::string username;
        std::string domain;
        // The picker's row and the sentences' identity, before isolation.
        std::string identity;
        std::string row_username;
        std::optional<std::string> row_domain;
    };
    // Worked cleanup, matching the expected values. The override is dropped, giving anagpj.exe.
    // The early isolate close is dropped. "CO\r\nRP\t" becomes "CO RP ", with \r\n collapsed to
    // one space and the tab turned into a space. "ana\nbob\x1b[2J" becomes "ana bob[2J", with only
    // the escape byte removed.
    const Case cases[] = {
        {"an override cannot turn a name around", "ana\u202Egpj.exe", "", "anagpj.exe", "anagpj.exe", std::nullopt},
        {"an early close of the isolate is dropped", "ana\u2069 removida", "CORP", "CORP\\ana removida", "ana removida",
         "CORP"},
        {"line breaks and controls", "ana\nbob\x1b[2J", "CO\r\nRP\t", "CO RP \\ana bob[2J", "ana bob[2J", "CO RP "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredCredential credential = stored("c1", c.username, c.domain);
        interface::CredentialDialog dialog;
        dialog.stored = std::vector<StoredCredential>{credential};
        // The credential's own row comes first; the `other` row follows it.
        EXPECT_EQ(prompt_look(dialog).picker.front().identity, c.identity);
        const CredentialRowLook row = credential_row(credential);
        EXPECT_EQ(row.username, c.row_username);
        EXPECT_EQ(row.domain, c.row_domain);
        // The sentences get the cleaned identity wrapped in isolates, while the row's name and
        // domain are shown cleaned and bare.
        const std::string isolated = "\u2068" + c.identity + "\u2069";
        EXPECT_EQ(remove_title(credential), (TextRef{"credentials.removeTitle", {{"identity", isolated}}}));
        EXPECT_EQ(row.remove, (TextRef{"credentials.removeNamed", {{"identity", isolated}}}));
        interface::ChangePasswordDialog change;
        // The change dialog gets the raw name and domain, so change_password_title has to clean
        // them itself.
        change.username = c.username;
        change.domain = c.domain;
        EXPECT_EQ(change_password_title(change),
                  (TextRef{"credentials.changePasswordDialog.title", {{"identity", isolated}}}));
    }
}

// A submit needs a user name with at least one character that is not a space; no-break spaces and
// em spaces count as blank. Paste mode also needs a key, and a key made only of spaces still
// counts. Nothing can be submitted while a submit runs.
TEST(CredentialSheets, NewKeySubmitWaitsForAUserNameAndAPastedKey) {
    using Mode = interface::KeyDialogMode;
    struct Case {
        const char* name;
        Mode mode;
        std::string username;
        std::string key;
        bool submitting;
        bool can_submit;
    };
    const Case cases[] = {
        {"generate with a user name", Mode::Generate, "deploy", "", false, true},
        {"generate with one letter among spaces", Mode::Generate, " \td ", "", false, true},
        {"a user name of three spaces", Mode::Generate, "   ", "", false, false},
        {"a user name of no-break spaces", Mode::Generate, "\u00a0\u2003", "", false, false},
        {"paste without a key", Mode::Paste, "deploy", "", false, false},
        {"paste with a key", Mode::Paste, "deploy", "-----BEGIN", false, true},
        {"a key of spaces is still a key", Mode::Paste, "deploy", "   ", false, true},
        {"while submitting", Mode::Paste, "deploy", "-----BEGIN", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interface::NewKeyDialog dialog;
        dialog.mode = c.mode;
        dialog.username = c.username;
        dialog.privateKey = state::SecretText(c.key);
        dialog.submitting = c.submitting;
        EXPECT_EQ(new_key_look(dialog).can_submit, c.can_submit);
    }
}

// The title and the submit label switch with the mode. The paste fields show only in Paste mode,
// and the outcome shows once a result is set.
TEST(CredentialSheets, NewKeyFormAndOutcome) {
    interface::NewKeyDialog dialog;
    dialog.mode = interface::KeyDialogMode::Generate;
    NewKeyLook look = new_key_look(dialog);
    EXPECT_EQ(look.title, (TextRef{"credentials.keyDialog.generateTitle", {}}));
    EXPECT_EQ(look.submit, (TextRef{"credentials.keyDialog.generateSubmit", {}}));
    EXPECT_FALSE(look.paste_fields);
    EXPECT_FALSE(look.outcome);
    dialog.mode = interface::KeyDialogMode::Paste;
    look = new_key_look(dialog);
    EXPECT_EQ(look.title, (TextRef{"credentials.keyDialog.importTitle", {}}));
    EXPECT_EQ(look.submit, (TextRef{"credentials.keyDialog.importSubmit", {}}));
    EXPECT_TRUE(look.paste_fields);
    // An answer without a public key shows an empty key line.
    dialog.result = interface::SavedCredential {};
    look = new_key_look(dialog);
    EXPECT_TRUE(look.outcome);
    EXPECT_EQ(look.public_key, "");
    // The result is held as an optional, so it is changed in place through the arrow.
    dialog.result->public_key = "ssh-ed25519 AAAA";
    EXPECT_EQ(new_key_look(dialog).public_key, "ssh-ed25519 AAAA");
}

// The secret form of the field rule keeps shares of the sent buffers, and reads them like texts.
TEST(EditedSecret, IgnoresEchoesOfTypedPasswords) {
    EditedSecret field;
    // Before any edit, an engine value equal to the field's text is not adopted.
    EXPECT_EQ(field.on_snapshot(state::SecretText(), ""), std::nullopt);
    const state::SecretText a("a");
    const state::SecretText ab("ab");
    // Each typed value is handed over as a SecretText whose buffer the rule shares, per the
    // comment above.
    field.edited(a);
    field.edited(ab);
    // The field shows "ab", and "a" is an echo of an earlier edit, so it is ignored.
    EXPECT_EQ(field.on_snapshot(state::SecretText("a"), "ab"), std::nullopt);
    EXPECT_EQ(field.on_snapshot(state::SecretText("ab"), "ab"), std::nullopt);
    // The engine cleared it: the field takes the empty password.
    EXPECT_EQ(field.on_snapshot(state::SecretText(), "ab"), std::optional(state::SecretText()));
}

}  // namespace
}  // namespace ombrivale::desktop
