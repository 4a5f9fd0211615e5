#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/error.h"

namespace ombrivale::terminal {

// Where the WebSocket connection goes, taken from the token's "proxyAddress".
struct GatewayAddress {
    bool tls = false;
    std::string host;  // as the URL writes it: an IPv6 literal in brackets
    std::uint16_t port = 0;
    std::string host_header;  // the URL's host, and its port when the URL names one
    std::string target;       // path and query
    bool loopback = false;    // this machine: reached directly, never through a proxy

    // What the HTTP layer connects to: https for TLS, plain http otherwise, the port always named.
    std::string connection_url() const;

    bool operator==(const GatewayAddress&) const = default;
};

// ws:// only to this machine, like http for the service: elsewhere the token and the grant would
// cross the network in the clear.
Result<GatewayAddress> parse_gateway_url(std::string_view url);

// A header value must not carry control bytes other than TAB.
Result<void> check_origin(std::string_view origin);

}  // namespace ombrivale::terminal
