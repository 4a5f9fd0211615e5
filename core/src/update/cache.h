#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"
#include "json/reader.h"
#include "update/version_info.h"

// What `update-check.json` remembers of the last version check; the file itself is the check's
// business, this is only its content.
namespace ombrivale::update {

// How long an answer, or a failure, is trusted before the service is asked again.
inline constexpr std::uint64_t cache_lifetime_seconds = 14400;

struct Cache {
    // The last attempt to fetch the document, in seconds since the Unix epoch.
    std::optional<std::uint64_t> checked_at;
    // The last document fetched successfully.
    std::optional<VersionInfo> info;
    // The text of the service address the attempt went to: the answer of one service says nothing
    // about another's minimum version. Empty in a file written before it was kept.
    std::string api_url;

    bool operator==(const Cache&) const = default;
};

json::Status read_json(json::Reader& in, Cache& out);

// A cache without `checked_at` is never fresh; one from the future always is.
bool is_fresh(const Cache& cache, std::uint64_t now);

// The failure is the reader's message with its line and column.
Result<Cache> read_cache(std::string_view text);
// Compact JSON: "checked_at" (0 when unset), "info" (null without a document), then "api_url".
std::string cache_json(const Cache& cache);

}  // namespace ombrivale::update
