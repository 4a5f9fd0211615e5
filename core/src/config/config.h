#pragma once

#include <string_view>

#include "error/error.h"
#include "net/url.h"

namespace ombrivale {

// The checked pair of addresses every network operation starts from. Both satisfy the URL policy of
// `net::base_url`; the value is immutable and copied freely (each worker gets its own copy).
struct Config {
    net::Url api_url;
    net::Url issuer;

    // Checks the API address first; its refusal is returned unchanged and the issuer is not looked at.
    static Result<Config> make(std::string_view api_url, std::string_view issuer);

    bool operator==(const Config&) const = default;
};

}  // namespace ombrivale
