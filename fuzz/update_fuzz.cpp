// Arbitrary bytes through the readers of the update check: the version document comes from the
// service, update-check.json from a file anything running as the user can write.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "invariants.h"
#include "update/cache.h"
#include "update/version_info.h"

namespace update = ombrivale::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ombrivale::fuzz::check_round_trip(input, update::read_version_info, [](const update::VersionInfo& info) {
        return update::version_info_json(info).dump();
    });
    // A cache without a time is written with 0: never fresh either way, and never written by the
    // check, which always sets the time.
    ombrivale::fuzz::check_round_trip(input, update::read_cache, update::cache_json, [](update::Cache cache) {
        cache.checked_at = cache.checked_at.value_or(0);
        return cache;
    });
    return 0;
}
