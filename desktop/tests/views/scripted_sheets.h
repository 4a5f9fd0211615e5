#pragma once

#include <QVariantMap>

#include "interface/snapshot.h"

namespace ombrivale::desktop::testing {

// The credential screens' and preferences' part of a scripted snapshot description:
// {credentialDialog: {accessId, stored: null | [credential], storeAvailable, selectedId, username,
// domain, password, store, storeLabel, error, canSubmit}, credentialsOpen, credentialsStatus:
// "loading" | "ready" | "notConfigured" | "error", credentialsError, credentials: [credential],
// changePasswordDialog: {credentialId, username, domain, password, confirm, mismatch, submitting},
// removeCredentialConfirm: credential, newKeyDialog: {mode: "paste" | "generate", username,
// privateKey, passphrase, submitting, result: {publicKey}}, theme, languageChoice, retinaDefault}.
// A credential: {id, username, domain, kind: "password" | "key", origin, publicKey, fingerprint,
// lastUsedAt}.
void describe_sheets(interface::Snapshot& snapshot, const QVariantMap& description);

}  // namespace ombrivale::desktop::testing
