/*
 * Backs three sheets over the credential part of the snapshot: the credentials manager, the
 * change-password dialog and the new-key dialog. Each reads its dialog or status from the current
 * snapshot on every call and answers user actions by dispatching an Action. Closing goes through
 * dismissal, which may yield nothing to send. The manager also keeps its credential rows in step
 * with each snapshot change.
 */
#include "model/credential_sheets_model.h"

#include "model/records.h"
#include "presenters/credential_sheets.h"
#include "presenters/sheet_dismissal.h"

namespace ombrivale::desktop {

namespace {

using interface::Action;
using interface::Snapshot;
using state::SecretText;

}  // namespace

CredentialsManagerModel::CredentialsManagerModel(QObject* parent) : SheetModel(parent) {
    connect(this, &SheetModel::changed, this, [this] {
        const Snapshot* current = snapshot();
        // The rows are emptied whenever the manager is closed or there is no snapshot, so a
        // reopened manager starts from the snapshot's credentials.
        rows_.show(current && current->credentialsOpen ? current : nullptr);
    });
}

CredentialsManagerModel::Content CredentialsManagerModel::content() const {
    // Before any snapshot the manager shows Loading.
    if (!snapshot()) return Content::Loading;
    switch (manager_content(*snapshot())) {
        case ManagerContent::List: return Content::List;
        case ManagerContent::Empty: return Content::Empty;
        case ManagerContent::Unavailable: return Content::Unavailable;
        case ManagerContent::Error: return Content::Error;
        case ManagerContent::Loading: break;
    }
    // Loading and any value outside the switch fall through to Loading.
    return Content::Loading;
}

QString CredentialsManagerModel::error_message() const {
    if (!snapshot()) return {};
    // A message is present only when the credentials status holds an error; any other status gives
    // empty text.
    const auto* error = std::get_if<interface::CredentialsStatus::error>(&snapshot()->credentialsStatus.value);
    return error ? qt_text(error->message) : QString();
}

QString CredentialsManagerModel::remove_title() const {
    // Built by the presenter's remove_title from the snapshot's removal confirmation, then
    // translated here.
    return snapshot() ? translated(desktop::remove_title(snapshot()->removeCredentialConfirm)) : QString();
}

void CredentialsManagerModel::newKey(KeyMode mode) {
    // Each mode dispatches the matching KeyDialogMode; a value outside the two sends nothing.
    switch (mode) {
        case KeyMode::Paste: dispatch(Action::newKeyOpened{.mode = interface::KeyDialogMode::Paste}); return;
        case KeyMode::Generate: dispatch(Action::newKeyOpened{.mode = interface::KeyDialogMode::Generate}); return;
    }
}

void CredentialsManagerModel::retry() { dispatch(Action::credentialsRetryPressed{}); }

void CredentialsManagerModel::close() {
    if (auto action = dismissal(Sheet::CredentialsManager, snapshot())) dispatch(std::move(*action));
}

void CredentialsManagerModel::changePassword(const QString& id) {
    // toStdString passes the id on as UTF-8.
    dispatch(Action::changePasswordOpened{.credentialId = id.toStdString()});
}

void CredentialsManagerModel::remove(const QString& id) {
    dispatch(Action::removeCredentialRequested{.credentialId = id.toStdString()});
}

void CredentialsManagerModel::confirmRemoval() {
    // Confirmation is sent only while the removal confirmation is open, so a late click after it
    // has closed does nothing.
    if (remove_open()) dispatch(Action::removeCredentialConfirmed{});
}

void CredentialsManagerModel::cancelRemoval() {
    if (auto action = dismissal(Sheet::RemoveConfirm, snapshot())) dispatch(std::move(*action));
}

ChangePasswordModel::ChangePasswordModel(QObject* parent) : SheetModel(parent) {
    constexpr auto sheet = &Snapshot::changePasswordDialog;
    using Dialog = interface::ChangePasswordDialog;
    // The password and its confirmation are both SecretText fields, each reported by its own
    // action.
    add_field("password", dialog_field(sheet, &Dialog::password, [](SecretText value) -> Action {
                  return Action::changePasswordChanged{.value = std::move(value)};
              }));
    add_field("confirm", dialog_field(sheet, &Dialog::confirm, [](SecretText value) -> Action {
                  return Action::changePasswordConfirmChanged{.value = std::move(value)};
              }));
}

const interface::ChangePasswordDialog* ChangePasswordModel::dialog() const {
    const Snapshot* current = snapshot();
    return current && current->changePasswordDialog ? &*current->changePasswordDialog : nullptr;
}

QString ChangePasswordModel::title() const {
    return dialog() ? translated(change_password_title(*dialog())) : QString();
}

void ChangePasswordModel::cancel() {
    if (auto action = dismissal(Sheet::ChangePassword, snapshot())) dispatch(std::move(*action));
}

// Unlike NewKeyModel::submit, this dispatches without checking whether the dialog can submit.
void ChangePasswordModel::submit() { dispatch(Action::changePasswordSubmitted{}); }

NewKeyModel::NewKeyModel(QObject* parent) : SheetModel(parent) {
    constexpr auto sheet = &Snapshot::newKeyDialog;
    using Dialog = interface::NewKeyDialog;
    add_field("username", dialog_field(sheet, &Dialog::username, [](std::string value) -> Action {
                  return Action::newKeyUsernameChanged{.value = std::move(value)};
              }));
    add_field("privateKey", dialog_field(sheet, &Dialog::privateKey, [](SecretText value) -> Action {
                  return Action::newKeyPrivateKeyChanged{.value = std::move(value)};
              }));
    add_field("passphrase", dialog_field(sheet, &Dialog::passphrase, [](SecretText value) -> Action {
                  return Action::newKeyPassphraseChanged{.value = std::move(value)};
              }));
}

const interface::NewKeyDialog* NewKeyModel::dialog() const {
    const Snapshot* current = snapshot();
    return current && current->newKeyDialog ? &*current->newKeyDialog : nullptr;
}

// Each getter recomputes new_key_look from the dialog, so title, fields and submit label agree
// with the current snapshot.
QString NewKeyModel::title() const { return dialog() ? translated(new_key_look(*dialog()).title) : QString(); }

bool NewKeyModel::paste_fields() const { return dialog() && new_key_look(*dialog()).paste_fields; }

QString NewKeyModel::submit_label() const { return dialog() ? translated(new_key_look(*dialog()).submit) : QString(); }

bool NewKeyModel::can_submit() const { return dialog() && new_key_look(*dialog()).can_submit; }

// outcome and public_key come from the same look; public_key is empty text when no dialog is open.
bool NewKeyModel::outcome() const { return dialog() && new_key_look(*dialog()).outcome; }

QString NewKeyModel::public_key() const { return dialog() ? qt_text(new_key_look(*dialog()).public_key) : QString(); }

void NewKeyModel::close() {
    if (auto action = dismissal(Sheet::NewKey, snapshot())) dispatch(std::move(*action));
}

void NewKeyModel::submit() {
    // A submit with no dialog open, or while the look reports it cannot submit, sends nothing.
    if (can_submit()) dispatch(Action::newKeySubmitted{});
}

}  // namespace ombrivale::desktop
