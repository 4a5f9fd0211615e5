#include "update/cache.h"

#include <nlohmann/json.hpp>

#include "json/document.h"
#include "json/record.h"

namespace ombrivale::update {

namespace {

constexpr auto cache_fields = json::record("Cache", json::field("checked_at", &Cache::checked_at),
                                           json::field("info", &Cache::info),
                                           json::field("api_url", &Cache::api_url, json::defaulted));

}  // namespace

json::Status read_json(json::Reader& in, Cache& out) { return json::read_record(in, out, cache_fields); }

bool is_fresh(const Cache& cache, std::uint64_t now) {
    if (!cache.checked_at) return false;
    const std::uint64_t age = now > *cache.checked_at ? now - *cache.checked_at : 0;
    return age <= cache_lifetime_seconds;
}

Result<Cache> read_cache(std::string_view text) { return json::read_document<Cache>(text); }

std::string cache_json(const Cache& cache) {
    nlohmann::ordered_json out = {
        {"checked_at", cache.checked_at.value_or(0)},
        {"info", cache.info ? version_info_json(*cache.info) : nlohmann::ordered_json()},
        {"api_url", cache.api_url},
    };
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ombrivale::update
