#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "error/error.h"
#include "update/version_info.h"

// The update check both programs share: the service's version document, kept for four hours in
// `update-check.json` of the data directory. Everything blocks on the caller's thread.
namespace ombrivale::update {

// One request for the document, 4 s at most, without the cache.
Result<VersionInfo> fetch_version(const Config& config);

// The document through the cache: a fresh cache answers without a request; otherwise the service is
// asked and the cache rewritten, a failed fetch keeping the previous document. Never fails: without
// any document the answer is none, and failures go to the log.
std::optional<VersionInfo> refreshed_info(const Config& config);

// The document's `minVersion`, as received, when `current` is older than it.
std::optional<std::string> min_version_block(const Config& config, std::string_view current);

// The version of this platform's build, as received, when `current` is older than it.
std::optional<std::string> newer_version_available(const Config& config, std::string_view current);

}  // namespace ombrivale::update
