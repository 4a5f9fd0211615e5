/*
 * Maps each dismissible sheet to the action that closes it. That action is sent only while the
 * given snapshot still shows the sheet. A missing snapshot, or one whose field for that sheet is
 * empty or false, gives nothing.
 */
#include "presenters/sheet_dismissal.h"

namespace ombrivale::desktop {

namespace {

bool shows(Sheet sheet, const interface::Snapshot& snapshot) {
    switch (sheet) {
        case Sheet::CredentialPrompt: return snapshot.credentialDialog.has_value();
        case Sheet::CredentialsManager: return snapshot.credentialsOpen;
        case Sheet::ChangePassword: return snapshot.changePasswordDialog.has_value();
        case Sheet::NewKey: return snapshot.newKeyDialog.has_value();
        case Sheet::RemoveConfirm: return snapshot.removeCredentialConfirm.has_value();
    }
    // Reached only for a value outside the listed sheets, which then counts as not shown.
    return false;
}

interface::Action closing_action(Sheet sheet) {
    using interface::Action;
    switch (sheet) {
        case Sheet::CredentialPrompt: return Action::credentialCancelled{};
        case Sheet::CredentialsManager: return Action::credentialsClosed{};
        case Sheet::ChangePassword: return Action::changePasswordClosed{};
        case Sheet::NewKey: return Action::newKeyClosed{};
        case Sheet::RemoveConfirm: break;
    }
    // RemoveConfirm leaves the switch to reach this cancel action.
    return Action::removeCredentialCancelled{};
}

}  // namespace

std::optional<interface::Action> dismissal(Sheet sheet, const interface::Snapshot* snapshot) {
    if (!snapshot || !shows(sheet, *snapshot)) return std::nullopt;
    return closing_action(sheet);
}

}  // namespace ombrivale::desktop
