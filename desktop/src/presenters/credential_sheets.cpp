/*
 * Builds the change-password title and the key dialog's look from the engine's dialog state; the
 * dialog mode picks the import or generate texts for both title and submit button.
 */
#include "presenters/credential_sheets.h"

#include "state/dialogs.h"
#include "text/shown.h"
#include "text/unicode.h"

namespace ombrivale::desktop {

TextRef change_password_title(const interface::ChangePasswordDialog& dialog) {
    return {"credentials.changePasswordDialog.title",
            {{"identity", text::isolated(state::identity_of(dialog.domain, dialog.username))}}};
}

NewKeyLook new_key_look(const interface::NewKeyDialog& dialog) {
    const bool paste = dialog.mode == interface::KeyDialogMode::Paste;
    NewKeyLook look;
    look.title = {paste ? "credentials.keyDialog.importTitle" : "credentials.keyDialog.generateTitle", {}};
    look.paste_fields = paste;
    look.submit = {paste ? "credentials.keyDialog.importSubmit" : "credentials.keyDialog.generateSubmit", {}};
    // The engine's own test of the user name, so the button is enabled exactly when a press acts.
    look.can_submit = !dialog.submitting && !text::trim_white_space(dialog.username).empty() &&
                      (!paste || !dialog.privateKey.empty());
    // Once the service has answered, the outcome replaces the form, whatever the form fields still
    // hold.
    if (dialog.result) {
        look.outcome = true;
        // A result without a public key still shows the outcome, with an empty key text.
        look.public_key = dialog.result->public_key.value_or(std::string());
    }
    return look;
}

}  // namespace ombrivale::desktop
