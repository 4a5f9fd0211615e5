#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "json/reader.h"
#include "json/value.h"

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

// From JSON text, in object or array form.
json::Status read_json(json::Reader& in, CredentialKind& out);
json::Status read_json(json::Reader& in, CredentialOrigin& out);
json::Status read_json(json::Reader& in, StoredCredential& out);
json::Status read_json(json::Reader& in, SavedCredential& out);

// From a JSON value already parsed.
json::Status read_value(const json::Value& in, CredentialKind& out);
json::Status read_value(const json::Value& in, CredentialOrigin& out);
json::Status read_value(const json::Value& in, SavedCredential& out);

// The list answer body's credentials, in the answer's order. A failure is the reader's message
// with its line and column.
Result<std::vector<StoredCredential>> read_credential_list_body(std::string_view body);

// The answer value of a saving call; a failure is the reader's bare message.
Result<SavedCredential> read_saved_credential(const json::Value& answer);

}  // namespace ombrivale::api::credential
