#pragma once

#include <string_view>
#include <vector>

#include "api/credential/records.h"
#include "error/error.h"
#include "json/reader.h"
#include "json/value.h"

// The stored-credential records read from the service's JSON: from the text of the list answer, and
// from the value a saving call's answer was parsed into.
namespace ombrivale::api::credential {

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
