// Arbitrary bytes through the three record readers. Beyond not crashing, every failure must name a
// place inside the input, and every accepted record, written back as JSON, must read back equal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/access.h"
#include "api/records.h"

namespace {

using ombrivale::Result;
using nlohmann::ordered_json;
namespace api = ombrivale::api;

[[noreturn]] void broken(const char* invariant, std::string_view detail) {
    std::fprintf(stderr, "invariant broken: %s: %.*s\n", invariant, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

template <class T>
ordered_json optional_json(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

}  // namespace

namespace ombrivale::api {

void to_json(ordered_json& out, const User& user) { out = {{"name", user.name}, {"email", user.email}}; }
void to_json(ordered_json& out, const Workspace& workspace) {
    out = {{"alias", workspace.alias}, {"name", optional_json(workspace.name)},
           {"workspaceProvisioned", workspace.workspace_provisioned}};
}
void to_json(ordered_json& out, const Ctx& ctx) { out = {{"user", ctx.user}, {"organizations", ctx.organizations}}; }
void to_json(ordered_json& out, const CredentialRef& ref) {
    out = {{"id", ref.id}, {"username", ref.username}, {"domain", ref.domain}};
}
void to_json(ordered_json& out, const CategoryRef& ref) {
    out = {{"id", ref.id}, {"name", ref.name}, {"position", ref.position}};
}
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
ordered_json body_of(const std::vector<api::Access>& items) { return {{"items", items}}; }
ordered_json body_of(const std::optional<api::CredentialRef>& ref) { return optional_json(ref); }

// " at line L column C" must end the message, L and C pointing inside the input: a column runs at
// most to the end of its line.
void check_position(std::string_view input, const std::string& message) {
    const std::size_t at = message.rfind(" at line ");
    const std::size_t column_at = message.rfind(" column ");
    if (at == std::string::npos || column_at == std::string::npos || column_at < at) broken("position suffix", message);
    char* end = nullptr;
    const unsigned long line = std::strtoul(message.c_str() + at + 9, &end, 10);
    if (end != message.c_str() + column_at) broken("line number", message);
    const unsigned long column = std::strtoul(message.c_str() + column_at + 8, &end, 10);
    if (*end != '\0' || line == 0) broken("column number", message);

    std::size_t line_start = 0;
    for (unsigned long l = 1; l < line; ++l) {
        line_start = input.find('\n', line_start);
        if (line_start == std::string_view::npos) broken("line beyond the input", message);
        ++line_start;
    }
    const std::size_t line_end = std::min(input.find('\n', line_start), input.size());
    if (column > line_end - line_start) broken("column beyond its line", message);
}

template <class T>
void check(std::string_view input, Result<T> (*read)(std::string_view)) {
    const Result<T> first = read(input);
    if (!first) {
        check_position(input, first.error().what());
        return;
    }
    const std::string written = body_of(*first).dump();
    const Result<T> again = read(written);
    if (!again) broken("written record unreadable", again.error().what());
    if (*again != *first) broken("written record reads differently", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(input, api::read_context_body);
    check(input, api::read_catalog_body);
    check(input, api::read_optional_credential_ref);
    return 0;
}
