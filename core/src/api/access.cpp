/*
 * Reads the service's access records from JSON by describing each record as a table of named
 * fields bound to its members, which the shared record and variant readers walk. A catalog body is
 * read as a wrapper object whose only field is "items", and just that list is returned.
 */
#include "api/access_json.h"

#include <array>

#include "json/document.h"
#include "json/record.h"
#include "json/variant.h"

namespace ombrivale::api {

namespace {

// `json_text` indexes this table by the enum's value, so its order must follow `ConnectionKind`'s
// declaration order: Desktop is 0 and is written "rdp". The same table drives reading.
constexpr std::array<std::string_view, 3> connection_kind_texts{"rdp", "app", "terminal"};

constexpr auto category_ref_fields = json::record("CategoryRef", json::field("id", &CategoryRef::id),
                                                  json::field("name", &CategoryRef::name),
                                                  json::field("position", &CategoryRef::position));

// Only "domain" is marked defaulted here, which matches the header's rule that it is empty when
// the credential has none.
constexpr auto credential_ref_fields = json::record("CredentialRef", json::field("id", &CredentialRef::id),
                                                    json::field("username", &CredentialRef::username),
                                                    json::field("domain", &CredentialRef::domain, json::defaulted));

// Of these fields, only platform, credential and category are marked defaulted.
constexpr auto access_fields =
    json::record("Access", json::field("id", &Access::id), json::field("name", &Access::name),
                 json::field("type", &Access::type), json::field("online", &Access::online),
                 json::field("favorite", &Access::favorite), json::field("iconUrl", &Access::icon_url),
                 json::field("platform", &Access::platform, json::defaulted),
                 json::field("credential", &Access::credential, json::defaulted),
                 json::field("category", &Access::category, json::defaulted));

// The catalog answer body; only its list is handed on.
struct Catalog {
    std::vector<Access> items;
};

constexpr auto catalog_fields = json::record("Catalog", json::field("items", &Catalog::items));

// Lets the document reader take `Catalog` like any public record.
json::Status read_json(json::Reader& in, Catalog& out) { return json::read_record(in, out, catalog_fields); }

}  // namespace

// For example, Terminal is 2 and gives "terminal".
std::string_view json_text(ConnectionKind kind) { return connection_kind_texts[static_cast<std::size_t>(kind)]; }

json::Status read_json(json::Reader& in, ConnectionKind& out) {
    return json::read_variant(in, out, connection_kind_texts);
}
json::Status read_json(json::Reader& in, CategoryRef& out) { return json::read_record(in, out, category_ref_fields); }
json::Status read_json(json::Reader& in, CredentialRef& out) {
    return json::read_record(in, out, credential_ref_fields);
}
json::Status read_json(json::Reader& in, Access& out) { return json::read_record(in, out, access_fields); }

Result<std::vector<Access>> read_catalog_body(std::string_view body) {
    // `OMB_TRY` returns a reading failure at once. On success only the list leaves the wrapper,
    // moved rather than copied.
    Catalog catalog = OMB_TRY(json::read_document<Catalog>(body));
    return std::move(catalog.items);
}

// A JSON null here yields an empty optional rather than a failure.
Result<std::optional<CredentialRef>> read_optional_credential_ref(std::string_view text) {
    return json::read_document<std::optional<CredentialRef>>(text);
}

}  // namespace ombrivale::api
