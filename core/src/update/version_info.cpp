/*
 * Maps the version document to and from `VersionInfo`. Reading uses record descriptors that tie
 * the document's camelCase keys ("minVersion", "downloadUrl") to the struct members. Writing
 * builds ordered JSON with the same keys, so a written document reads back equal.
 */
#include "update/version_info.h"

#include "json/document.h"
#include "json/record.h"

namespace ombrivale::update {

namespace {

constexpr auto platform_info_fields = json::record("PlatformInfo", json::field("version", &PlatformInfo::version),
                                                   json::field("sha256", &PlatformInfo::sha256),
                                                   json::field("signature", &PlatformInfo::signature),
                                                   json::field("downloadUrl", &PlatformInfo::download_url));

constexpr auto version_info_fields = json::record("VersionInfo", json::field("minVersion", &VersionInfo::min_version),
                                                  json::field("platforms", &VersionInfo::platforms));

// The keys and their order are the same as in `platform_info_fields`.
nlohmann::ordered_json platform_json(const PlatformInfo& platform) {
    return {
        {"version", platform.version},
        {"sha256", platform.sha256},
        {"signature", platform.signature},
        {"downloadUrl", platform.download_url},
    };
}

}  // namespace

json::Status read_json(json::Reader& in, PlatformInfo& out) { return json::read_record(in, out, platform_info_fields); }
json::Status read_json(json::Reader& in, VersionInfo& out) { return json::read_record(in, out, version_info_fields); }

nlohmann::ordered_json version_info_json(const VersionInfo& info) {
    // The explicit empty object makes an empty map write `{}`. A default-constructed JSON value
    // that never received an entry would dump as null.
    nlohmann::ordered_json platforms = nlohmann::ordered_json::object();
    // Iteration follows `std::map`, so platforms are written in ascending key order, for example
    // "linux-aarch64" before "linux-x86_64", whatever order the document read had.
    for (const auto& [key, platform] : info.platforms) platforms[key] = platform_json(platform);
    return {{"minVersion", info.min_version}, {"platforms", std::move(platforms)}};
}

Result<VersionInfo> read_version_info(std::string_view text) { return json::read_document<VersionInfo>(text); }

}  // namespace ombrivale::update
