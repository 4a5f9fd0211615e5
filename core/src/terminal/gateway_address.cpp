/*
 * Turns the token's proxy URL into the pieces the connection needs, allowing ws only to this
 * machine, and screens an Origin header value for control bytes.
 */
#include "terminal/gateway_address.h"

#include <algorithm>

#include "net/base_url.h"
#include "net/url.h"

namespace ombrivale::terminal {

Result<GatewayAddress> parse_gateway_url(std::string_view text) {
    const net::Url url = OMB_TRY_CTX(net::Url::parse(text), "proxyAddress inválido");
    if (url.host_kind() == net::HostKind::none || url.host().empty()) return fail("proxyAddress sem host");
    const bool tls = url.scheme() == "wss";
    if (!tls && url.scheme() != "ws")
        return fail("proxyAddress inválido: esquema \"" + std::string(url.scheme()) + "\" (use wss)");
    if (!tls && !net::is_loopback(url))
        return fail("proxyAddress inválido: " + url.href() + ": use wss (ws só em 127.0.0.1/localhost)");

    GatewayAddress address;
    address.tls = tls;
    address.host = std::string(url.host());
    address.port = url.port().value_or(tls ? 443 : 80);
    address.host_header = std::string(url.host());
    if (url.port()) address.host_header += ":" + std::to_string(*url.port());
    address.target = std::string(url.path());
    if (url.query()) address.target += "?" + std::string(*url.query());
    address.loopback = net::is_loopback(url);
    return address;
}

std::string GatewayAddress::connection_url() const {
    return (tls ? "https://" : "http://") + host + ":" + std::to_string(port) + "/";
}

Result<void> check_origin(std::string_view origin) {
    const auto is_control = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 and above pass, so UTF-8 text is accepted; only C0 controls other than TAB,
        // and DEL, are refused.
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    };
    if (std::ranges::any_of(origin, is_control)) return fail("Origin inválida: caractere de controle no cabeçalho");
    return {};
}

}  // namespace ombrivale::terminal
