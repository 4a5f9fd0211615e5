#include "views/scripted_sheets.h"

namespace ombrivale::desktop::testing {

namespace {

using api::credential::CredentialKind;
using api::credential::CredentialOrigin;

std::string text(const QVariant& value) { return value.toString().toStdString(); }

std::optional<std::string> optional_text(const QVariantMap& map, const QString& key) {
    if (!map.contains(key) || map.value(key).isNull()) return std::nullopt;
    return text(map.value(key));
}

interface::StoredCredential credential_of(const QVariantMap& map) {
    interface::StoredCredential credential;
    credential.id = text(map.value("id"));
    credential.username = text(map.value("username"));
    credential.domain = text(map.value("domain"));
    credential.kind = map.value("kind") == "key" ? CredentialKind::Key : CredentialKind::Password;
    if (map.value("origin") == "generated") credential.origin = CredentialOrigin::Generated;
    if (map.value("origin") == "imported") credential.origin = CredentialOrigin::Imported;
    credential.public_key = optional_text(map, "publicKey");
    credential.fingerprint = optional_text(map, "fingerprint");
    credential.last_used_at = optional_text(map, "lastUsedAt");
    return credential;
}

std::vector<interface::StoredCredential> credentials_of(const QVariant& list) {
    std::vector<interface::StoredCredential> out;
    for (const QVariant& one : list.toList()) out.push_back(credential_of(one.toMap()));
    return out;
}

interface::CredentialDialog prompt_of(const QVariantMap& map) {
    interface::CredentialDialog prompt;
    prompt.accessId = text(map.value("accessId", "d1"));
    if (map.contains("stored") && !map.value("stored").isNull()) prompt.stored = credentials_of(map.value("stored"));
    prompt.storeAvailable = map.value("storeAvailable", true).toBool();
    prompt.selectedId = optional_text(map, "selectedId");
    prompt.username = text(map.value("username"));
    prompt.domain = text(map.value("domain"));
    prompt.password = state::SecretText(text(map.value("password")));
    prompt.store = map.value("store", true).toBool();
    prompt.storeLabel = text(map.value("storeLabel", "Guardar esta credencial"));
    prompt.error = optional_text(map, "error");
    prompt.canSubmit = map.value("canSubmit", false).toBool();
    return prompt;
}

interface::CredentialsStatus credentials_status_of(const QVariantMap& description) {
    const QString status = description.value("credentialsStatus", "ready").toString();
    if (status == "loading") return interface::CredentialsStatus::loading {
        };
    if (status == "notConfigured") return interface::CredentialsStatus::notConfigured {
        };
    if (status == "error") return interface::CredentialsStatus::error {
            .message = text(description.value("credentialsError"))
        };
    return interface::CredentialsStatus::ready {};
}

interface::NewKeyDialog new_key_of(const QVariantMap& map) {
    interface::NewKeyDialog dialog;
    dialog.mode = map.value("mode") == "generate" ? interface::KeyDialogMode::Generate
                                                  : interface::KeyDialogMode::Paste;
    dialog.username = text(map.value("username"));
    dialog.privateKey = state::SecretText(text(map.value("privateKey")));
    dialog.passphrase = state::SecretText(text(map.value("passphrase")));
    dialog.submitting = map.value("submitting", false).toBool();
    if (map.contains("result")) {
        const QVariantMap result = map.value("result").toMap();
        interface::SavedCredential saved;
        saved.id = "k1";
        saved.username = dialog.username;
        saved.kind = CredentialKind::Key;
        saved.public_key = optional_text(result, "publicKey");
        dialog.result = saved;
    }
    return dialog;
}

local_state::Theme theme_of(const QVariant& value) {
    if (value == "light") return local_state::Theme::Light;
    if (value == "dark") return local_state::Theme::Dark;
    return local_state::Theme::System;
}

i18n::Language language_choice_of(const QVariant& value) {
    if (value == "pt") return i18n::Language::Pt;
    if (value == "en") return i18n::Language::En;
    return i18n::Language::System;
}

}  // namespace

void describe_sheets(interface::Snapshot& snapshot, const QVariantMap& description) {
    if (description.contains("credentialDialog"))
        snapshot.credentialDialog = prompt_of(description.value("credentialDialog").toMap());
    snapshot.credentialsOpen = description.value("credentialsOpen", false).toBool();
    snapshot.credentialsStatus = credentials_status_of(description);
    snapshot.credentials = credentials_of(description.value("credentials"));
    if (description.contains("changePasswordDialog")) {
        const QVariantMap map = description.value("changePasswordDialog").toMap();
        snapshot.changePasswordDialog = interface::ChangePasswordDialog {
            .credentialId = text(map.value("credentialId", "c1")), .username = text(map.value("username")),
            .domain = text(map.value("domain")), .password = state::SecretText(text(map.value("password"))),
            .confirm = state::SecretText(text(map.value("confirm"))), .mismatch = map.value("mismatch", false).toBool(),
            .submitting = map.value("submitting", false).toBool()
        };
    }
    if (description.contains("removeCredentialConfirm"))
        snapshot.removeCredentialConfirm = credential_of(description.value("removeCredentialConfirm").toMap());
    if (description.contains("newKeyDialog"))
        snapshot.newKeyDialog = new_key_of(description.value("newKeyDialog").toMap());
    snapshot.preferences.theme = theme_of(description.value("theme"));
    snapshot.preferences.language = language_choice_of(description.value("languageChoice"));
    snapshot.preferences.retina_default = description.value("retinaDefault", false).toBool();
}

}  // namespace ombrivale::desktop::testing
