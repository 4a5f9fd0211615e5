#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "error/error.h"
#include "update/version_info.h"

// The update check both programs share: the service's version document, kept for four hours in
// `update-check.json` of the data directory. Everything blocks on the caller's thread.
namespace ombrivale::update {

using TimePoint = std::chrono::system_clock::time_point;

// How long the programs let one request for the document take.
inline constexpr std::chrono::seconds default_fetch_time_limit{4};

// One request for the document, `time_limit` at most, without the cache.
Result<VersionInfo> fetch_version(const Config& config,
                                  std::chrono::milliseconds time_limit = default_fetch_time_limit);

// The document through the cache, as of `now`: a fresh cache answers without a request; otherwise
// the service is asked and the cache rewritten, a failed fetch keeping the previous document. Never
// fails: without any document the answer is none, and failures go to the log.
std::optional<VersionInfo> refreshed_info(const Config& config, TimePoint now,
                                          std::chrono::milliseconds time_limit = default_fetch_time_limit);

// The document's `minVersion`, as received, when `current` is older than it.
std::optional<std::string> min_version_block(const Config& config, std::string_view current, TimePoint now,
                                             std::chrono::milliseconds time_limit = default_fetch_time_limit);

// The version of this platform's build, as received, when `current` is older than it.
std::optional<std::string> newer_version_available(const Config& config, std::string_view current, TimePoint now,
                                                   std::chrono::milliseconds time_limit = default_fetch_time_limit);

}  // namespace ombrivale::update
