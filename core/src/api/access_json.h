#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "api/access.h"
#include "error/error.h"
#include "json/reader.h"

// The access records read from the service's JSON, apart from the records themselves so that what
// only holds or shows an access does not compile a reader.
namespace ombrivale::api {

// Each record from one JSON value, in object or array form; null is absent only where the
// value is optional (`std::optional<CredentialRef>`, for instance).
json::Status read_json(json::Reader& in, ConnectionKind& out);
json::Status read_json(json::Reader& in, CategoryRef& out);
json::Status read_json(json::Reader& in, CredentialRef& out);
json::Status read_json(json::Reader& in, Access& out);

// The catalog answer body's accesses, in the answer's order. A failure is the reader's message
// with its line and column.
Result<std::vector<Access>> read_catalog_body(std::string_view body);

// A credential reference held in a text of its own: null is absent. Failures as above.
Result<std::optional<CredentialRef>> read_optional_credential_ref(std::string_view text);

}  // namespace ombrivale::api
