/*
 * Reducers for the credentials window and its dialogs: changing a password, confirming a removal
 * and adding a key, generated or imported. Each dialog is an optional in the state, and each
 * request to the service carries the workspace and `session_seq`. A success reloads the whole list
 * instead of patching it. A failed password change or new key leaves its dialog open with
 * `submitting` cleared and a warning. A failed removal only warns, since its confirmation closed
 * when it was sent.
 */
#include <algorithm>
#include <utility>

#include "state/arms.h"
#include "state/steps.h"
#include "text/unicode.h"

namespace ombrivale::state {

namespace {

Effect load_credentials(const State& state) {
    return Effect::LoadCredentials{.workspace = state.workspace(), .session = state.session_seq};
}

// Only opening and retrying show Loading; after a change, `load_credentials` alone is used, so the
// list on screen keeps its status while it reloads.
Effect show_loading(State& state) {
    state.credentials_status = CredentialsStatus::Loading{};
    return load_credentials(state);
}

// A dialog's field changes only while the dialog is open.
template <class Dialog, class Change>
Effect edit(std::optional<Dialog>& dialog, Change&& change) {
    // The change receives the dialog itself and edits it in place; with no dialog open, the typed
    // value is dropped.
    if (dialog) std::forward<Change>(change)(*dialog);
    return Effect::None{};
}

// A failed change, removal or new key leaves its dialog open, ready for another try.
template <class Dialog>
Effect action_failed(State& state, std::optional<Dialog>& dialog, const std::string& message) {
    // Only `submitting` is cleared, so the typed fields stay; the warning is built by
    // `credential_action_failed` from the service's message.
    if (dialog) dialog->submitting = false;
    state.warning = credential_action_failed(state, message);
    return Effect::None{};
}

const StoredCredential* find_credential(const State& state, std::string_view id) {
    // A linear search comparing ids; the first match wins, and the pointer points into
    // `credentials`, so it must be used before that list is replaced.
    const auto found = std::ranges::find(state.credentials, id, &StoredCredential::id);
    return found == state.credentials.end() ? nullptr : &*found;
}

}  // namespace

// The previous list stays on screen until the answer.
Effect reduce(State& state, Action::CredentialsOpened) {
    state.credentials_open = true;
    state.panel_open = false;
    return show_loading(state);
}

Effect reduce(State& state, Action::CredentialsClosed) {
    state.credentials_open = false;
    state.change_password.reset();
    state.remove_confirm.reset();
    state.new_key.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::CredentialsRetryPressed) { return show_loading(state); }

Effect reduce(State& state, Action::CredentialsLoaded action) {
    // A failed load keeps the list shown and sets Error; an answer with no list clears it as
    // NotConfigured; a list replaces the old one.
    if (!action.result) {
        state.credentials_status = CredentialsStatus::Error{.message = action.result.error()};
    } else if (!*action.result) {
        state.credentials.clear();
        state.credentials_status = CredentialsStatus::NotConfigured{};
    } else {
        state.credentials = std::move(**action.result);
        state.credentials_status = CredentialsStatus::Ready{};
    }
    return Effect::None{};
}

Effect reduce(State& state, Action::ChangePasswordOpened action) {
    // An id no longer listed opens nothing. The dialog starts from a default one holding the user
    // name and domain that the submit sends.
    if (const auto* credential = find_credential(state, action.credential_id)) {
        ChangePasswordDialog dialog;
        dialog.credential_id = credential->id;
        dialog.username = credential->username;
        dialog.domain = credential->domain;
        state.change_password = std::move(dialog);
    }
    return Effect::None{};
}

Effect reduce(State& state, Action::ChangePasswordClosed) {
    state.change_password.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::ChangePasswordChanged action) {
    return edit(state.change_password, [&](ChangePasswordDialog& dialog) {
        dialog.password = action.value;
        // Typing in either field clears the mismatch mark, so it shows again only after the next
        // submit.
        dialog.mismatch = false;
    });
}

Effect reduce(State& state, Action::ChangePasswordConfirmChanged action) {
    return edit(state.change_password, [&](ChangePasswordDialog& dialog) {
        dialog.confirm = action.value;
        dialog.mismatch = false;
    });
}

// The service finds the credential by user name and domain; no id is sent.
Effect reduce(State& state, Action::ChangePasswordSubmitted) {
    auto& dialog = state.change_password;
    if (!dialog) return Effect::None{};
    // An empty password, or one unlike its confirmation, marks the mismatch and sends nothing; for
    // example, "abc" against "abd" stays in the dialog.
    if (dialog->password.empty() || dialog->password != dialog->confirm) {
        dialog->mismatch = true;
        return Effect::None{};
    }
    // Set before the request leaves; only a failure clears it, since a success closes the dialog.
    dialog->submitting = true;
    return Effect::ChangePassword{.workspace = state.workspace(),
                                  .session = state.session_seq,
                                  .username = dialog->username,
                                  .domain = dialog->domain,
                                  .password = dialog->password};
}

Effect reduce(State& state, Action::ChangePasswordDone action) {
    // On success the dialog closes and the list reloads without passing through Loading.
    if (action.error) return action_failed(state, state.change_password, *action.error);
    state.change_password.reset();
    return load_credentials(state);
}

// An id that is not listed clears a confirmation left open.
Effect reduce(State& state, Action::RemoveCredentialRequested action) {
    const auto* credential = find_credential(state, action.credential_id);
    // The whole credential is copied, so the confirmation keeps showing it even if the list is
    // replaced meanwhile.
    state.remove_confirm = credential ? std::optional(*credential) : std::nullopt;
    return Effect::None{};
}

Effect reduce(State& state, Action::RemoveCredentialCancelled) {
    state.remove_confirm.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::RemoveCredentialConfirmed) {
    if (!state.remove_confirm) return Effect::None{};
    // The id is moved out before the reset destroys the confirmation that holds it; the
    // confirmation closes at once, before the service answers.
    auto id = std::move(state.remove_confirm->id);
    state.remove_confirm.reset();
    return Effect::RemoveCredential{.workspace = state.workspace(),
                                    .session = state.session_seq,
                                    .credential_id = std::move(id)};
}

Effect reduce(State& state, Action::RemoveCredentialDone action) {
    if (action.error) {
        state.warning = credential_action_failed(state, *action.error);
        return Effect::None{};
    }
    return load_credentials(state);
}

Effect reduce(State& state, Action::NewKeyOpened action) {
    NewKeyDialog dialog;
    // Each opening starts a fresh dialog, so the fields and result of an earlier one are not kept.
    dialog.mode = action.mode;
    state.new_key = std::move(dialog);
    return Effect::None{};
}

Effect reduce(State& state, Action::NewKeyClosed) {
    state.new_key.reset();
    return Effect::None{};
}

Effect reduce(State& state, Action::NewKeyUsernameChanged action) {
    return edit(state.new_key, [&](NewKeyDialog& dialog) { dialog.username = action.value; });
}

Effect reduce(State& state, Action::NewKeyPrivateKeyChanged action) {
    return edit(state.new_key, [&](NewKeyDialog& dialog) { dialog.private_key = action.value; });
}

Effect reduce(State& state, Action::NewKeyPassphraseChanged action) {
    return edit(state.new_key, [&](NewKeyDialog& dialog) { dialog.passphrase = action.value; });
}

// The request carries the user name trimmed, the key and passphrase exactly as typed; the dialog
// keeps what was typed. A pasted key is not trimmed for the check: a key of only spaces passes.
Effect reduce(State& state, Action::NewKeySubmitted) {
    auto& dialog = state.new_key;
    if (!dialog) return Effect::None{};
    const std::string username(text::trim_white_space(dialog->username));
    const bool generate = dialog->mode == KeyDialogMode::Generate;
    // Generating needs only a user name; importing also needs a key. For example, a name of "  "
    // trims to empty and nothing is sent.
    if (username.empty() || (!generate && dialog->private_key.empty())) return Effect::None{};
    dialog->submitting = true;
    if (generate)
        return Effect::GenerateKey{.workspace = state.workspace(), .session = state.session_seq, .username = username};
    return Effect::ImportKey{.workspace = state.workspace(),
                             .session = state.session_seq,
                             .username = username,
                             .private_key = dialog->private_key,
                             .passphrase = dialog->passphrase};
}

// The list is refreshed even when the dialog was closed meanwhile.
Effect reduce(State& state, Action::NewKeyDone action) {
    if (!action.result) return action_failed(state, state.new_key, action.result.error());
    // The result and the cleared `submitting` go into the dialog only if it is still open.
    if (state.new_key) {
        state.new_key->submitting = false;
        state.new_key->result = std::move(*action.result);
    }
    return load_credentials(state);
}

}  // namespace ombrivale::state
