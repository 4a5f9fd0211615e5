#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "error/error.h"
#include "json/reader.h"

// The version document the service publishes: the lowest version it still accepts and the build it
// offers for each platform.
namespace ombrivale::update {

// The key of this build's platform in the document's `platforms`, compared exactly.
#if defined(__x86_64__)
inline constexpr std::string_view platform_key = "linux-x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view platform_key = "linux-aarch64";
#else
#error "the service offers no build for this architecture"
#endif

// One offered build. Nothing is checked here beyond the JSON types; empty texts pass.
struct PlatformInfo {
    std::string version;
    std::string sha256;     // of the image, hexadecimal
    std::string signature;  // base64 of the DER-encoded ECDSA P-256 signature of the image
    std::string download_url;

    bool operator==(const PlatformInfo&) const = default;
};

struct VersionInfo {
    std::string min_version;
    // A key that comes twice in the document keeps its later entry.
    std::map<std::string, PlatformInfo> platforms;

    bool operator==(const VersionInfo&) const = default;
};

json::Status read_json(json::Reader& in, PlatformInfo& out);
json::Status read_json(json::Reader& in, VersionInfo& out);

// The written form: "minVersion", then "platforms", each entry's keys in the document's order.
nlohmann::ordered_json version_info_json(const VersionInfo& info);

// A whole document; the failure is the reader's message with its line and column.
Result<VersionInfo> read_version_info(std::string_view text);

}  // namespace ombrivale::update
