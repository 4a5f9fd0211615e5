/*
 * Maps the service's credential JSON onto the credential records through declarative field tables,
 * one per record. Each record has a `read_json` overload for a streaming reader and, where needed,
 * a `read_value` overload for a value parsed already, both driven by the same table. The list
 * answer is read through a private `Items` wrapper, and only its list is handed on. Kinds and
 * origins are read by matching texts against two fixed arrays.
 */
#include "api/credential/records_json.h"

#include <array>

#include "json/document.h"
#include "json/record.h"
#include "json/variant.h"

namespace ombrivale::api::credential {

namespace {

// Array order must match the enum order: `json_text` indexes by the enum's value, and
// `read_variant` uses the same array, so `Password`/0 is "password".
constexpr std::array<std::string_view, 2> kind_texts{"password", "key"};
// Same order rule as for kinds: `Imported` is 0, `Generated` is 1.
constexpr std::array<std::string_view, 2> origin_texts{"imported", "generated"};

// Everything after `kind` may be left off the end of the array form, but for the two times.
constexpr auto stored_credential_fields = json::record(
    "StoredCredential", json::field("id", &StoredCredential::id), json::field("username", &StoredCredential::username),
    json::field("domain", &StoredCredential::domain, json::defaulted), json::field("kind", &StoredCredential::kind),
    json::field("origin", &StoredCredential::origin, json::defaulted),
    json::field("publicKey", &StoredCredential::public_key, json::defaulted),
    json::field("fingerprint", &StoredCredential::fingerprint, json::defaulted),
    json::field("createdAt", &StoredCredential::created_at), json::field("updatedAt", &StoredCredential::updated_at),
    json::field("lastUsedAt", &StoredCredential::last_used_at, json::defaulted));

// The stored fields without the three times; domain, origin, key and fingerprint may be missing.
constexpr auto saved_credential_fields =
    json::record("SavedCredential", json::field("id", &SavedCredential::id),
                 json::field("username", &SavedCredential::username),
                 json::field("domain", &SavedCredential::domain, json::defaulted),
                 json::field("kind", &SavedCredential::kind),
                 json::field("origin", &SavedCredential::origin, json::defaulted),
                 json::field("publicKey", &SavedCredential::public_key, json::defaulted),
                 json::field("fingerprint", &SavedCredential::fingerprint, json::defaulted));

// The list answer body; only its list is handed on.
struct Items {
    // The only member read, so the answer must have an "items" member.
    std::vector<StoredCredential> items;
};

// "items" has no default, so a body without it fails to read.
constexpr auto items_fields = json::record("Items", json::field("items", &Items::items));

// Needed by `read_document<Items>` below, but kept out of the header.
json::Status read_json(json::Reader& in, Items& out) { return json::read_record(in, out, items_fields); }

}  // namespace

// Example: `Key` is 1, giving kind_texts[1], which is "key".
std::string_view json_text(CredentialKind kind) { return kind_texts[static_cast<std::size_t>(kind)]; }

json::Status read_json(json::Reader& in, CredentialKind& out) { return json::read_variant(in, out, kind_texts); }
json::Status read_json(json::Reader& in, CredentialOrigin& out) { return json::read_variant(in, out, origin_texts); }
json::Status read_json(json::Reader& in, StoredCredential& out) {
    return json::read_record(in, out, stored_credential_fields);
}
json::Status read_json(json::Reader& in, SavedCredential& out) {
    return json::read_record(in, out, saved_credential_fields);
}

json::Status read_value(const json::Value& in, CredentialKind& out) { return json::read_variant(in, out, kind_texts); }
json::Status read_value(const json::Value& in, CredentialOrigin& out) {
    return json::read_variant(in, out, origin_texts);
}
json::Status read_value(const json::Value& in, SavedCredential& out) {
    return json::read_record(in, out, saved_credential_fields);
}

// A failure is the document reader's error, passed on as it is; on success the list is moved out
// of the wrapper.
Result<std::vector<StoredCredential>> read_credential_list_body(std::string_view body) {
    Items items = OMB_TRY(json::read_document<Items>(body));
    return std::move(items.items);
}

// Reads from a value parsed already, not from text, so its failures carry no line or column.
Result<SavedCredential> read_saved_credential(const json::Value& answer) {
    return json::read_parsed<SavedCredential>(answer);
}

}  // namespace ombrivale::api::credential
