/*
 * Turns the snapshot's credential dialog into the prompt's properties, and the user's actions into
 * dispatched Actions. Each getter reads the current snapshot afresh through dialog() and
 * prompt_look, so nothing is cached between snapshots. The constructor registers the three text
 * fields, each bound to one dialog member and to the action that reports its edits.
 */
#include "model/credential_prompt_model.h"

#include "model/records.h"
#include "presenters/sheet_dismissal.h"

namespace ombrivale::desktop {

namespace {

using interface::Action;
using interface::CredentialDialog;
using interface::Snapshot;

}  // namespace

CredentialPromptModel::CredentialPromptModel(QObject* parent) : SheetModel(parent) {
    constexpr auto prompt = &Snapshot::credentialDialog;
    // Each field reads its value from the dialog member and sends the typed text back as an
    // action; the password travels as SecretText rather than std::string.
    add_field("username", dialog_field(prompt, &CredentialDialog::username, [](std::string value) -> Action {
                  return Action::credentialUsernameChanged{.value = std::move(value)};
              }));
    add_field("domain", dialog_field(prompt, &CredentialDialog::domain, [](std::string value) -> Action {
                  return Action::credentialDomainChanged{.value = std::move(value)};
              }));
    add_field("password", dialog_field(prompt, &CredentialDialog::password, [](state::SecretText value) -> Action {
                  return Action::credentialPasswordChanged{.value = std::move(value)};
              }));
}

const CredentialDialog* CredentialPromptModel::dialog() const {
    const Snapshot* current = snapshot();
    // Null while there is no snapshot or it carries no dialog; every getter checks this and falls
    // back to an empty or false value.
    return current && current->credentialDialog ? &*current->credentialDialog : nullptr;
}

PromptLook CredentialPromptModel::look() const { return dialog() ? prompt_look(*dialog()) : PromptLook{}; }

QString CredentialPromptModel::error() const {
    return dialog() && dialog()->error ? qt_text(*dialog()->error) : QString();
}

CredentialPromptModel::Stored CredentialPromptModel::stored() const {
    switch (look().stored) {
        case PromptLook::Stored::Picker: return Stored::Picker;
        case PromptLook::Stored::Nothing: return Stored::Nothing;
        case PromptLook::Stored::Loading: break;
    }
    // Reached for Loading and for any value outside the switch, so the prompt shows Loading by
    // default.
    return Stored::Loading;
}

QStringList CredentialPromptModel::picker_labels() const {
    QStringList labels;
    for (const PickerRow& row : look().picker)
        labels.push_back(row.id ? qt_text(row.identity) : translated({"dialogs.credential.otherCredential", {}}));
    return labels;
}

int CredentialPromptModel::picker_index() const {
    const auto chosen = look().chosen;
    return chosen ? static_cast<int>(*chosen) : -1;
}

bool CredentialPromptModel::typed_fields() const { return look().typed_fields; }

bool CredentialPromptModel::store_toggle() const { return look().store_toggle; }

QString CredentialPromptModel::store_label() const { return dialog() ? qt_text(dialog()->storeLabel) : QString(); }

bool CredentialPromptModel::store() const { return dialog() && dialog()->store; }

bool CredentialPromptModel::can_submit() const { return dialog() && dialog()->canSubmit; }

void CredentialPromptModel::choose(int index) {
    const PromptLook current = look();
    // The index is checked against this same look's picker, so a negative or stale index does
    // nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= current.picker.size()) return;
    dispatch(picker_choice(current.picker[static_cast<std::size_t>(index)]));
}

void CredentialPromptModel::storeToggled(bool store) { dispatch(Action::credentialStoreToggled{.store = store}); }

void CredentialPromptModel::manageCredentials() {
    // The prompt is dismissed first, and the manager opened after it.
    cancel();
    dispatch(Action::credentialsOpened{});
}

void CredentialPromptModel::cancel() {
    // Nothing is dispatched when dismissal returns no action for this sheet and snapshot.
    if (auto action = dismissal(Sheet::CredentialPrompt, snapshot())) dispatch(std::move(*action));
}

void CredentialPromptModel::submit() { dispatch(Action::credentialSubmitted{}); }

}  // namespace ombrivale::desktop
