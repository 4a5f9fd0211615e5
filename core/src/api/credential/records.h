#pragma once

#include <optional>
#include <string>
#include <string_view>

// The stored credentials a workspace keeps on the service, as the service describes them. The core
// only reads them; they travel on unchanged to the engine and the command-line program.
namespace ombrivale::api::credential {

// What the credential holds beside its user name; "password" and "key" in JSON.
enum class CredentialKind { Password, Key };

// How a key credential came to the service; "imported" and "generated" in JSON.
enum class CredentialOrigin { Imported, Generated };

std::string_view json_text(CredentialKind kind);

// One stored credential of a workspace.
struct StoredCredential {
    // What `remove_credential` removes and `set_connection_credential` binds; checked only where
    // it becomes part of a path.
    std::string id;
    std::string username;
    // Empty when the credential has none.
    std::string domain;
    CredentialKind kind = CredentialKind::Password;
    std::optional<CredentialOrigin> origin;
    // The public part of a key credential, as the service writes it.
    std::optional<std::string> public_key;
    std::optional<std::string> fingerprint;
    // Date-time texts exactly as the service writes them; never parsed here.
    std::string created_at;
    std::string updated_at;
    // Absent when the credential was never used.
    std::optional<std::string> last_used_at;

    bool operator==(const StoredCredential&) const = default;
};

// The service's answer to generating, importing or changing a stored credential.
struct SavedCredential {
    std::string id;
    std::string username;
    std::string domain;
    CredentialKind kind = CredentialKind::Password;
    std::optional<CredentialOrigin> origin;
    std::optional<std::string> public_key;
    std::optional<std::string> fingerprint;

    bool operator==(const SavedCredential&) const = default;
};

}  // namespace ombrivale::api::credential
