/*
 * Builds a Config by checking both addresses through `net::base_url`, keeping each resulting URL.
 */
#include "config/config.h"

#include "net/base_url.h"

namespace ombrivale {

Result<Config> Config::make(std::string_view api_url, std::string_view issuer) {
    auto api = OMB_TRY(net::base_url(api_url));
    auto iss = OMB_TRY(net::base_url(issuer));
    return Config{std::move(api), std::move(iss)};
}

}  // namespace ombrivale
