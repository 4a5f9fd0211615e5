/*
 * Checks how the reducer runs the credentials window: opening, loading and closing the list, and
 * the change-password, remove and new-key dialogs inside it. Each case pairs a starting State, an
 * action, an edit saying how the state should differ afterwards and the single effect expected,
 * and expect_cases runs the whole table. Any result whose workspace or session differs from the
 * current ones is expected to leave the state untouched, so late replies from a workspace left or
 * an earlier login are dropped. Successful writes end with reload rather than editing the list in
 * place, so the shown list always comes from the service.
 */
#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// Two stored credentials. c1 has the user and domain that changing() repeats, and c2 has none.
// Cases use listed[0] and listed[1] as the entries to change, confirm or remove.
const std::vector<StoredCredential> listed{stored("c1", "ana", "CORP"), stored("c2", "bob")};

// Signed-in state with the credentials window open, listed shown and the status Ready. The change
// argument runs last inside the same edit, so a case can override any of those fields, for example
// putting the status back to Loading or Error.
State window(std::function<void(State&)> change = no_change) {
    return with(signed_in(), [&](State& s) {
        s.credentials_open = true;
        s.credentials = listed;
        s.credentials_status = CredentialsStatus::Ready{};
        change(s);
    });
}

// Change-password dialog for c1 (ana in CORP) holding the given password and repetition. It sets
// neither the mismatch flag nor submitting, so cases that need them set them afterwards.
ChangePasswordDialog changing(std::string password = "", std::string confirm = "") {
    ChangePasswordDialog dialog;
    dialog.credential_id = "c1";
    dialog.username = "ana";
    dialog.domain = "CORP";
    dialog.password = SecretText(password);
    dialog.confirm = SecretText(confirm);
    return dialog;
}

// New-key dialog in the given mode. The username is stored exactly as passed, padding included,
// because some cases check that submission trims only the value sent and not the dialog's field.
NewKeyDialog new_key(KeyDialogMode mode, std::string username = "", std::string key = "", std::string passphrase = "") {
    NewKeyDialog dialog;
    dialog.mode = mode;
    dialog.username = std::move(username);
    dialog.private_key = SecretText(key);
    dialog.passphrase = SecretText(passphrase);
    return dialog;
}

// Warning text expected when a credential action reports an error. It is the
// warnings.credentialActionFailed template in the test language lang, with the message filled in.
std::string failed(std::string_view message) {
    return i18n::t_with(lang, "warnings.credentialActionFailed", {{"message", message}});
}

// Effect expected whenever the list must be fetched again for acme in the current session, after
// opening, retrying, or any successful change.
const Effect reload = Effect::LoadCredentials{.workspace = "acme", .session = session};

TEST(CredentialsWindowReducer, ListAndWindow) {
    const Case cases[] = {
        {"opened: loading, the old list stays",
         with(signed_in(),
              [](State& s) {
                  s.panel_open = true;
                  s.credentials = listed;
              }),
         Action::CredentialsOpened{},
         [](State& s) {
             // Opening hides the side panel and starts Loading but keeps the earlier credentials,
             // so the old list stays visible until a matching reply replaces it.
             s.credentials_open = true;
             s.panel_open = false;
             s.credentials_status = CredentialsStatus::Loading{};
         },
         reload},
        {"opened without a workspace asks for the empty alias",
         with(signed_in(), [](State& s) { s.current_workspace.reset(); }), Action::CredentialsOpened{},
         [](State& s) { s.credentials_open = true; }, Effect::LoadCredentials{.workspace = "", .session = session}},
        {"retry", window([](State& s) { s.credentials_status = CredentialsStatus::Error{.message = "x"}; }),
         Action::CredentialsRetryPressed{}, [](State& s) { s.credentials_status = CredentialsStatus::Loading{}; },
         reload},
        {"loaded", window([](State& s) {
             // The list is emptied and set to Loading first, so this case shows a loaded list both
             // filling credentials and turning the status Ready.
             s.credentials.clear();
             s.credentials_status = CredentialsStatus::Loading{};
         }),
         Action::CredentialsLoaded{.workspace = "acme", .session = session, .result = std::optional(listed)},
         [](State& s) {
             s.credentials = listed;
             s.credentials_status = CredentialsStatus::Ready{};
         },
         Effect::None{}},
        {"no credential store", window(),
         Action::CredentialsLoaded{.workspace = "acme", .session = session, .result = std::nullopt},
         [](State& s) {
             // A nullopt result means no credential store is configured: the list is emptied. An
             // error, in the next case, instead keeps the last list and only changes the status.
             s.credentials.clear();
             s.credentials_status = CredentialsStatus::NotConfigured{};
         },
         Effect::None{}},
        {"a failed list keeps the last one", window(),
         Action::CredentialsLoaded{.workspace = "acme", .session = session, .result = std::unexpected("500")},
         [](State& s) { s.credentials_status = CredentialsStatus::Error{.message = "500"}; }, Effect::None{}},
        {"a list for the workspace left", window(),
         Action::CredentialsLoaded{.workspace = "beta", .session = session, .result = std::nullopt}, no_change,
         Effect::None{}},
        {"a list of an earlier session", window(),
         Action::CredentialsLoaded{.workspace = "acme", .session = session - 1, .result = std::nullopt}, no_change,
         Effect::None{}},
        {"closed with its dialogs; the list stays", window([](State& s) {
             // All three dialogs are open at once, to show that closing the window resets each of
             // them while credentials stays filled.
             s.change_password = changing();
             s.remove_confirm = listed[0];
             s.new_key = new_key(KeyDialogMode::Paste);
         }),
         Action::CredentialsClosed{},
         [](State& s) {
             s.credentials_open = false;
             s.change_password.reset();
             s.remove_confirm.reset();
             s.new_key.reset();
         },
         Effect::None{}},
    };
    expect_cases(cases);
}

TEST(CredentialsWindowReducer, ChangePassword) {
    // Starting state: the window with the given change-password dialog already open.
    const auto with_dialog = [](ChangePasswordDialog dialog) {
        return window([=](State& s) { s.change_password = dialog; });
    };
    // Expected edit: the dialog replaced whole, so every field is compared, not just the one the
    // action touches.
    const auto dialog_becomes = [](ChangePasswordDialog dialog) {
        return [=](State& s) { s.change_password = dialog; };
    };
    // mismatch is the refusal flag. The expected dialogs after typing come from changing(), which
    // leaves it untouched, so typing in either field must clear it.
    auto mismatched = changing("a", "b");
    mismatched.mismatch = true;
    // A valid submission already in flight. The resubmit and done cases start from it.
    auto submitting = changing("n0va", "n0va");
    submitting.submitting = true;
    // Opening for an id not in the list keeps whatever dialog is open. A second submit while one
    // is in flight is expected to send ChangePassword again, with the dialog unchanged. Differing
    // or empty fields set mismatch and send nothing. A matching ChangePasswordDone closes the
    // dialog and reloads.
    const Case cases[] = {
        {"opened", window(), Action::ChangePasswordOpened{.credential_id = "c1"}, dialog_becomes(changing()),
         Effect::None{}},
        {"opened for an unknown credential keeps the open one", with_dialog(changing("x")),
         Action::ChangePasswordOpened{.credential_id = "gone"}, no_change, Effect::None{}},
        {"closed", with_dialog(changing()), Action::ChangePasswordClosed{}, [](State& s) { s.change_password.reset(); },
         Effect::None{}},
        {"password clears the refusal", with_dialog(mismatched),
         Action::ChangePasswordChanged{.value = SecretText("c")}, dialog_becomes(changing("c", "b")), Effect::None{}},
        {"repetition clears the refusal", with_dialog(mismatched),
         Action::ChangePasswordConfirmChanged{.value = SecretText("a")}, dialog_becomes(changing("a", "a")),
         Effect::None{}},
        {"password while closed", window(), Action::ChangePasswordChanged{.value = SecretText("c")}, no_change,
         Effect::None{}},
        {"repetition while closed", window(), Action::ChangePasswordConfirmChanged{.value = SecretText("c")}, no_change,
         Effect::None{}},
        {"submitted", with_dialog(changing("n0va", "n0va")), Action::ChangePasswordSubmitted{},
         dialog_becomes(submitting),
         Effect::ChangePassword{.workspace = "acme",
                                .session = session,
                                .username = "ana",
                                .domain = "CORP",
                                .password = SecretText("n0va")}},
        {"submitted again while submitting sends again", with_dialog(submitting), Action::ChangePasswordSubmitted{},
         no_change,
         Effect::ChangePassword{.workspace = "acme",
                                .session = session,
                                .username = "ana",
                                .domain = "CORP",
                                .password = SecretText("n0va")}},
        {"repetition differs", with_dialog(changing("a", "b")), Action::ChangePasswordSubmitted{},
         dialog_becomes(mismatched), Effect::None{}},
        {"empty password and repetition", with_dialog(changing()), Action::ChangePasswordSubmitted{},
         dialog_becomes([] {
             // Two empty fields are equal, yet they are refused with the same mismatch flag a
             // differing repetition gets.
             auto d = changing();
             d.mismatch = true;
             return d;
         }()),
         Effect::None{}},
        {"submitted while closed", window(), Action::ChangePasswordSubmitted{}, no_change, Effect::None{}},
        {"done", with_dialog(submitting),
         Action::ChangePasswordDone{.workspace = "acme", .session = session, .error = std::nullopt},
         [](State& s) { s.change_password.reset(); }, reload},
        {"failed: the dialog stays for another try", with_dialog(submitting),
         Action::ChangePasswordDone{.workspace = "acme", .session = session, .error = "senha fraca"},
         [](State& s) {
             // Only submitting is cleared, so the typed password and repetition stay for another
             // try, and the error goes to the shared warning.
             s.change_password->submitting = false;
             s.warning = failed("senha fraca");
         },
         Effect::None{}},
        {"done for the workspace left", with_dialog(submitting),
         Action::ChangePasswordDone{.workspace = "beta", .session = session, .error = "senha fraca"}, no_change,
         Effect::None{}},
        {"done in an earlier session", with_dialog(submitting),
         Action::ChangePasswordDone{.workspace = "acme", .session = session - 1, .error = std::nullopt}, no_change,
         Effect::None{}},
    };
    expect_cases(cases);
}

TEST(CredentialsWindowReducer, Remove) {
    // Removal takes two steps. A request stores a copy of the listed credential in remove_confirm,
    // and confirming sends RemoveCredential with that copy's id, so the id sent (c2 here) comes
    // from the state, not from the action. A request for an id not in the list clears any pending
    // confirmation. A successful done changes nothing locally and only reloads.
    const Case cases[] = {
        {"requested", window(), Action::RemoveCredentialRequested{.credential_id = "c2"},
         [](State& s) { s.remove_confirm = listed[1]; }, Effect::None{}},
        {"an unknown id clears the confirmation", window([](State& s) { s.remove_confirm = listed[0]; }),
         Action::RemoveCredentialRequested{.credential_id = "gone"}, [](State& s) { s.remove_confirm.reset(); },
         Effect::None{}},
        {"cancelled", window([](State& s) { s.remove_confirm = listed[0]; }), Action::RemoveCredentialCancelled{},
         [](State& s) { s.remove_confirm.reset(); }, Effect::None{}},
        {"confirmed", window([](State& s) { s.remove_confirm = listed[1]; }), Action::RemoveCredentialConfirmed{},
         [](State& s) { s.remove_confirm.reset(); },
         Effect::RemoveCredential{.workspace = "acme", .session = session, .credential_id = "c2"}},
        {"confirmed with nothing to confirm", window(), Action::RemoveCredentialConfirmed{}, no_change, Effect::None{}},
        {"done", window(), Action::RemoveCredentialDone{.workspace = "acme", .session = session, .error = std::nullopt},
         no_change, reload},
        {"failed", window(), Action::RemoveCredentialDone{.workspace = "acme", .session = session, .error = "em uso"},
         [](State& s) { s.warning = failed("em uso"); }, Effect::None{}},
        {"done for the workspace left", window(),
         Action::RemoveCredentialDone{.workspace = "beta", .session = session, .error = "em uso"}, no_change,
         Effect::None{}},
        {"done in an earlier session", window(),
         Action::RemoveCredentialDone{.workspace = "acme", .session = session - 1, .error = std::nullopt}, no_change,
         Effect::None{}},
    };
    expect_cases(cases);
}

TEST(CredentialsWindowReducer, NewKey) {
    // Starting state: the window with the given new-key dialog open.
    const auto with_dialog = [](NewKeyDialog dialog) { return window([=](State& s) { s.new_key = dialog; }); };
    const auto dialog_becomes = [](NewKeyDialog dialog) { return [=](State& s) { s.new_key = dialog; }; };
    // Returns a copy marked as sent. The dialog is taken by value, so pasted itself stays
    // unsubmitted for the cases that start from it.
    const auto submitting = [](NewKeyDialog dialog) {
        dialog.submitting = true;
        return dialog;
    };
    // Text used as the pasted private key. The cases only compare it, through its view, against
    // what the effect carries.
    const SecretText key("-----BEGIN KEY-----");
    // The credential the service reports for an imported or generated key. A matching NewKeyDone
    // stores it in the dialog's result.
    SavedCredential saved;
    saved.id = "k9";
    saved.username = "deploy";
    saved.kind = api::credential::CredentialKind::Key;
    // The username is padded with spaces: submission must send deploy trimmed while the dialog
    // keeps " deploy " as typed.
    const auto pasted = new_key(KeyDialogMode::Paste, " deploy ", std::string(key.view()), "frase");
    // Paste mode needs a non-empty key, and any text passes, two spaces included. Generate mode
    // needs no key. The username is trimmed of white space, NBSP included. One that trims to
    // nothing blocks submission with no state change and no effect. Done reloads even when the
    // dialog was closed meanwhile, because the key was stored anyway.
    const Case cases[] = {
        {"opened", window([&](State& s) { s.new_key = pasted; }), Action::NewKeyOpened{.mode = KeyDialogMode::Generate},
         dialog_becomes(new_key(KeyDialogMode::Generate)), Effect::None{}},
        {"closed", with_dialog(pasted), Action::NewKeyClosed{}, [](State& s) { s.new_key.reset(); }, Effect::None{}},
        {"user name", with_dialog(new_key(KeyDialogMode::Paste)), Action::NewKeyUsernameChanged{.value = "deploy"},
         dialog_becomes(new_key(KeyDialogMode::Paste, "deploy")), Effect::None{}},
        {"private key", with_dialog(new_key(KeyDialogMode::Paste)), Action::NewKeyPrivateKeyChanged{.value = key},
         dialog_becomes(new_key(KeyDialogMode::Paste, "", std::string(key.view()))), Effect::None{}},
        {"passphrase", with_dialog(new_key(KeyDialogMode::Paste)),
         Action::NewKeyPassphraseChanged{.value = SecretText("f")},
         dialog_becomes(new_key(KeyDialogMode::Paste, "", "", "f")), Effect::None{}},
        {"user name while closed", window(), Action::NewKeyUsernameChanged{.value = "deploy"}, no_change,
         Effect::None{}},
        {"key while closed", window(), Action::NewKeyPrivateKeyChanged{.value = key}, no_change, Effect::None{}},
        {"passphrase while closed", window(), Action::NewKeyPassphraseChanged{.value = key}, no_change, Effect::None{}},
        {"pasted: the user name goes trimmed, the dialog keeps it typed", with_dialog(pasted),
         Action::NewKeySubmitted{}, dialog_becomes(submitting(pasted)),
         Effect::ImportKey{.workspace = "acme",
                           .session = session,
                           .username = "deploy",
                           .private_key = key,
                           .passphrase = SecretText("frase")}},
        {"a key of only spaces passes", with_dialog(new_key(KeyDialogMode::Paste, "deploy", "  ")),
         Action::NewKeySubmitted{}, dialog_becomes(submitting(new_key(KeyDialogMode::Paste, "deploy", "  "))),
         Effect::ImportKey{.workspace = "acme",
                           .session = session,
                           .username = "deploy",
                           .private_key = SecretText("  "),
                           .passphrase = SecretText()}},
        {"generated: no key needed", with_dialog(new_key(KeyDialogMode::Generate, "\u00A0deploy")),
         Action::NewKeySubmitted{}, dialog_becomes(submitting(new_key(KeyDialogMode::Generate, "\u00A0deploy"))),
         Effect::GenerateKey{.workspace = "acme", .session = session, .username = "deploy"}},
        {"pasted without a key", with_dialog(new_key(KeyDialogMode::Paste, "deploy")), Action::NewKeySubmitted{},
         no_change, Effect::None{}},
        {"a user name of spaces (paste)", with_dialog(new_key(KeyDialogMode::Paste, "  ", "k")),
         Action::NewKeySubmitted{}, no_change, Effect::None{}},
        {"a user name of spaces (generate)", with_dialog(new_key(KeyDialogMode::Generate, " \t")),
         Action::NewKeySubmitted{}, no_change, Effect::None{}},
        {"submitted while closed", window(), Action::NewKeySubmitted{}, no_change, Effect::None{}},
        {"done shows the credential", with_dialog(submitting(pasted)),
         Action::NewKeyDone{.workspace = "acme", .session = session, .result = saved},
         [&](State& s) {
             // The dialog stays open, now holding the saved credential, with submitting cleared.
             s.new_key->result = saved;
             s.new_key->submitting = false;
         },
         reload},
        {"done after the dialog closed still refreshes", window(),
         Action::NewKeyDone{.workspace = "acme", .session = session, .result = saved}, no_change, reload},
        {"failed", with_dialog(submitting(pasted)),
         Action::NewKeyDone{.workspace = "acme", .session = session, .result = std::unexpected("chave inválida")},
         [](State& s) {
             // Failure keeps every typed field and clears only submitting, adding the warning.
             s.new_key->submitting = false;
             s.warning = failed("chave inválida");
         },
         Effect::None{}},
        {"done for the workspace left", with_dialog(submitting(pasted)),
         Action::NewKeyDone{.workspace = "beta", .session = session, .result = saved}, no_change, Effect::None{}},
        {"done in an earlier session", with_dialog(submitting(pasted)),
         Action::NewKeyDone{.workspace = "acme", .session = session - 1, .result = saved}, no_change, Effect::None{}},
    };
    expect_cases(cases);
}

}  // namespace
}  // namespace ombrivale::state
