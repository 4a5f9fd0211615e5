#include "update/check.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "config/data_dir.h"
#include "fs/atomic_file.h"
#include "fs/read_file.h"
#include "log/log.h"
#include "net/http.h"
#include "update/cache.h"
#include "update/semver.h"

namespace ombrivale::update {

namespace {

constexpr std::string_view log_target = "ombrivale_core::update";
constexpr std::string_view version_path = "/api/desktop/version";
constexpr std::size_t max_document_bytes = 10 * 1024 * 1024;
// The document is public, but it names the service the user works with, and the data folder is
// theirs alone.
constexpr mode_t cache_mode = 0600;
// One document, read with the limit above, and room for the time and the service address.
constexpr std::size_t max_cache_bytes = max_document_bytes + 1024 * 1024;

std::string version_url(const Config& config) {
    std::string url = config.api_url.href();
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + std::string(version_path);
}

// A clock set before 1970 counts as the epoch itself.
std::uint64_t seconds_since_epoch(TimePoint now) {
    const auto since_epoch = now.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

Result<std::filesystem::path> cache_path() {
    auto dir = OMB_TRY(data_dir());
    return dir / "update-check.json";
}

// A file that is missing, unreadable or invalid (a write caught halfway included) is no cache, and
// not worth a log line: the next fetch rewrites it. So is the answer of another service.
Cache stored_cache(const std::string& api_url) {
    const auto path = cache_path();
    if (!path) return {};
    const auto text = fs::read_file(*path, max_cache_bytes);
    if (!text) return {};
    auto cache = read_cache(*text);
    if (!cache || cache->api_url != api_url) return {};
    return std::move(*cache);
}

Result<void> store_cache(const Cache& cache) {
    const auto path = OMB_TRY(cache_path());
    const std::string text = cache_json(cache);
    const std::span bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return fs::replace_file(path, bytes, cache_mode);
}

}  // namespace

Result<VersionInfo> fetch_version(const Config& config, std::chrono::milliseconds time_limit) {
    const net::Request request{.method = "GET", .url = version_url(config), .headers = {}, .body = std::nullopt};
    net::Response response = OMB_TRY(net::agent_with_timeout(time_limit).send(request, max_document_bytes));
    if (!net::is_success(response.status))
        return fail("a api respondeu " + net::status_text(response.status) + " em " + std::string(version_path));
    const std::string body = OMB_TRY(std::move(response.body));
    auto info = read_version_info(body);
    if (!info) return fail("json: " + info.error().what());
    return info;
}

std::optional<VersionInfo> refreshed_info(const Config& config, TimePoint now, std::chrono::milliseconds time_limit) {
    const std::string api_url = config.api_url.href();
    Cache cache = stored_cache(api_url);
    const std::uint64_t now_seconds = seconds_since_epoch(now);
    if (is_fresh(cache, now_seconds)) return std::move(cache.info);

    // A failure is trusted for as long as an answer, so an unreachable service is not asked on
    // every check.
    auto fetched = fetch_version(config, time_limit);
    if (fetched)
        cache.info = std::move(*fetched);
    else
        log::warn(log_target, "consulta de versão falhou: " + fetched.error().what());
    cache.checked_at = now_seconds;
    cache.api_url = api_url;

    if (auto stored = store_cache(cache); !stored)
        log::warn(log_target, "cache de versão não gravado: " + stored.error().what());
    return std::move(cache.info);
}

std::optional<std::string> min_version_block(const Config& config, std::string_view current, TimePoint now,
                                             std::chrono::milliseconds time_limit) {
    auto info = refreshed_info(config, now, time_limit);
    if (!info || !is_older(current, info->min_version)) return std::nullopt;
    return std::move(info->min_version);
}

std::optional<std::string> newer_version_available(const Config& config, std::string_view current, TimePoint now,
                                                   std::chrono::milliseconds time_limit) {
    const auto info = refreshed_info(config, now, time_limit);
    if (!info) return std::nullopt;
    const auto platform = info->platforms.find(std::string(platform_key));
    if (platform == info->platforms.end() || !is_older(current, platform->second.version)) return std::nullopt;
    return platform->second.version;
}

}  // namespace ombrivale::update
