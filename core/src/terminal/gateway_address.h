#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/error.h"

namespace ombrivale::terminal {

// Where the WebSocket connection goes, taken from the token's "proxyAddress".
struct GatewayAddress {
    bool tls = false;
    std::string host;         // for the resolver: an IPv6 literal without its brackets
    std::uint16_t port = 0;
    std::string host_header;  // the URL's host, and its port when the URL names one
    std::string target;       // path and query
    bool host_is_ip = false;  // an IP literal gets no SNI and is verified as an address

    bool operator==(const GatewayAddress&) const = default;
};

// ws:// only to this machine, like http for the service: elsewhere the token and the grant would
// cross the network in the clear.
Result<GatewayAddress> parse_gateway_url(std::string_view url);

// A header value must not carry control bytes other than TAB.
Result<void> check_origin(std::string_view origin);

}  // namespace ombrivale::terminal
