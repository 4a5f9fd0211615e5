/*
 * Turns a credential dialog into what the prompt shows: which fields, whether the store toggle
 * appears, where focus starts, and the picker rows once stored credentials have arrived.
 */
#include "presenters/credential_prompt.h"

#include "state/dialogs.h"
#include "text/shown.h"

namespace ombrivale::desktop {

PromptLook prompt_look(const interface::CredentialDialog& dialog) {
    PromptLook look;
    look.typed_fields = !dialog.selectedId;
    look.store_toggle = look.typed_fields && dialog.storeAvailable;
    look.starts_on_password = !dialog.username.empty() && dialog.password.empty();
    look.password_invalid = dialog.error.has_value() && dialog.password.empty();
    // No stored list yet, so the look stays Loading with an empty picker.
    if (!dialog.stored) return look;
    if (dialog.stored->empty()) {
        look.stored = PromptLook::Stored::Nothing;
        return look;
    }
    look.stored = PromptLook::Stored::Picker;
    for (const interface::StoredCredential& credential : *dialog.stored)
        look.picker.push_back(
            {credential.id, text::one_line(state::identity_of(credential.domain, credential.username))});
    // The other-credential row comes last; its absent id equals an absent selectedId, so while
    // typing the loop below chooses it.
    look.picker.push_back({std::nullopt, {}});
    for (std::size_t at = 0; at < look.picker.size(); ++at)
        if (look.picker[at].id == dialog.selectedId) look.chosen = at;
    return look;
}

interface::Action picker_choice(const PickerRow& row) {
    return interface::Action::credentialSelected {
        .credentialId = row.id
    };
}

}  // namespace ombrivale::desktop
