#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"

namespace ombrivale::net {

// What a URL's host is, as the WHATWG URL Standard tells them apart. `empty` is the host of
// "file:///x" and "foo:///x"; `none` is the absent host of "mailto:x".
enum class HostKind { none, empty, domain, ipv4, ipv6, opaque };

// An absolute URL parsed and normalised by the WHATWG URL Standard, as browsers do, so that an
// address means here what it means in the user's browser and on the service.
class Url {
public:
    // Parses an absolute URL; there is no base to resolve a relative one against.
    static Result<Url> parse(std::string_view input);

    const std::string& href() const { return href_; }
    std::string_view scheme() const { return scheme_; }  // lower case, without ':'
    std::string_view username() const { return username_; }
    std::string_view password() const { return password_; }
    HostKind host_kind() const { return host_kind_; }
    std::string_view host() const { return host_; }              // IPv6 in brackets; empty when none
    std::optional<std::uint16_t> port() const { return port_; }  // absent for the scheme's default
    std::string_view path() const { return path_; }              // "/" for an empty special path
    std::optional<std::string_view> query() const { return query_; }
    std::optional<std::string_view> fragment() const { return fragment_; }

    bool operator==(const Url&) const = default;

private:
    Url() = default;

    std::string href_;
    std::string scheme_;
    std::string username_;
    std::string password_;
    HostKind host_kind_ = HostKind::none;
    std::string host_;
    std::optional<std::uint16_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace ombrivale::net
