// Arbitrary bytes through the URL parser and the address policy. Besides memory faults, it looks
// for normalised texts that are not fixed points, texts that are not plain printable ASCII, and a
// policy that lets through what it should refuse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/base_url.h"
#include "net/url.h"

namespace {

using ombrivale::net::base_url;
using ombrivale::net::HostKind;
using ombrivale::net::is_loopback;
using ombrivale::net::Url;

void require(bool holds) {
    if (!holds) std::abort();
}

bool is_special(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

bool is_default_port(std::string_view scheme, std::uint16_t port) {
    return ((scheme == "http" || scheme == "ws") && port == 80) ||
           ((scheme == "https" || scheme == "wss") && port == 443) || (scheme == "ftp" && port == 21);
}

// Every code point that needs it is percent-encoded or punycoded, so nothing else may remain; a
// space is only kept inside an opaque path, never at either end.
bool is_printable_ascii(std::string_view href) {
    for (char c : href) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return !href.empty() && href.front() != ' ' && href.back() != ' ';
}

void check_url(const Url& url) {
    const std::string& href = url.href();
    require(is_printable_ascii(href));
    require(href.starts_with(std::string(url.scheme()) + ":"));
    require(!url.port() || !is_default_port(url.scheme(), *url.port()));
    if (is_special(url.scheme()) && url.scheme() != "file") {
        require(url.host_kind() != HostKind::none && url.host_kind() != HostKind::empty && !url.host().empty());
        require(url.path().starts_with('/'));
    }
    const auto again = Url::parse(href);
    require(again.has_value());
    require(*again == url);
}

void check_policy(std::string_view text) {
    std::string_view trimmed = text;
    while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
    const auto parsed = Url::parse(trimmed);
    const auto policed = base_url(text);
    if (!parsed) {
        require(!policed && policed.error().what() == parsed.error().what());
        return;
    }
    // Only a base: no user information, query or fragment to carry into every request.
    const bool only_a_base = parsed->username().empty() && parsed->password().empty() && !parsed->query() &&
                             !parsed->fragment();
    const bool allowed = only_a_base &&
                         (parsed->scheme() == "https" || (parsed->scheme() == "http" && is_loopback(*parsed)));
    require(policed.has_value() == allowed);
    if (allowed) require(*policed == *parsed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto url = Url::parse(input)) check_url(*url);
    check_policy(input);
    return 0;
}
