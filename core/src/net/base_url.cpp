#include "net/base_url.h"

#include <string>

namespace ombrivale::net {

bool is_loopback(const Url& url) {
    switch (url.host_kind()) {
        case HostKind::domain: return url.host() == "localhost";
        case HostKind::ipv4: return url.host().starts_with("127.");
        case HostKind::ipv6: return url.host() == "[::1]";
        default: return false;
    }
}

Result<Url> base_url(std::string_view text) {
    std::string_view trimmed = text;
    while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
    Url url = OMB_TRY(Url::parse(trimmed));
    if (url.scheme() == "https" || (url.scheme() == "http" && is_loopback(url))) return url;
    return fail(std::string(text) + ": use https (http só em 127.0.0.1/localhost)");
}

}  // namespace ombrivale::net
