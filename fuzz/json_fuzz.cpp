// Arbitrary bytes through the three record readers. Beyond not crashing, every failure must name a
// place inside the input, and every accepted record, written back as JSON, must read back equal.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/access_json.h"
#include "api/records.h"
#include "invariants.h"

namespace {

using nlohmann::ordered_json;
using ombrivale::Result;
namespace api = ombrivale::api;

// An empty optional becomes JSON null and a present one the value's own JSON. Workspace, Access
// and the optional credential body all use this, so absence always writes as an explicit null,
// never as a missing key.
template <class T>
ordered_json optional_json(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

}  // namespace

namespace ombrivale::api {

// These overloads sit in the records' namespace so that nlohmann's argument lookup finds them.
// Their keys must match what the readers take, or the round trip breaks as "unreadable" or "reads
// differently".
void to_json(ordered_json& out, const User& user) { out = {{"name", user.name}, {"email", user.email}}; }
void to_json(ordered_json& out, const Workspace& workspace) {
    out = {{"alias", workspace.alias},
           {"name", optional_json(workspace.name)},
           {"workspaceProvisioned", workspace.workspace_provisioned}};
}
void to_json(ordered_json& out, const Ctx& ctx) { out = {{"user", ctx.user}, {"organizations", ctx.organizations}}; }
void to_json(ordered_json& out, const CredentialRef& ref) {
    out = {{"id", ref.id}, {"username", ref.username}, {"domain", ref.domain}};
}
void to_json(ordered_json& out, const CategoryRef& ref) {
    out = {{"id", ref.id}, {"name", ref.name}, {"position", ref.position}};
}
// The type is written through json_text, not as the enum value, so that it reads back as the same
// type.
void to_json(ordered_json& out, const Access& access) {
    out = {{"id", access.id},
           {"name", access.name},
           {"type", json_text(access.type)},
           {"online", access.online},
           {"favorite", access.favorite},
           {"iconUrl", optional_json(access.icon_url)},
           {"platform", optional_json(access.platform)},
           {"credential", optional_json(access.credential)},
           {"category", optional_json(access.category)}};
}

}  // namespace ombrivale::api

namespace {

// Each read result written back as the body it came from.
ordered_json body_of(const api::Ctx& ctx) { return ctx; }
// The catalog body wraps its array under "items", and each element goes through the Access
// overload.
ordered_json body_of(const std::vector<api::Access>& items) { return {{"items", items}}; }
ordered_json body_of(const std::optional<api::CredentialRef>& ref) { return optional_json(ref); }

template <class T>
void check(std::string_view input, Result<T> (*read)(std::string_view)) {
    // T is deduced from the reader's Result type, and body_of is then chosen by T.
    ombrivale::fuzz::check_round_trip(input, read, [](const T& record) { return body_of(record).dump(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The same bytes go through each reader in turn, so one input exercises all three.
    check(input, api::read_context_body);
    check(input, api::read_catalog_body);
    check(input, api::read_optional_credential_ref);
    return 0;
}
