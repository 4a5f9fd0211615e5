#include "net/base_url.h"

#include <algorithm>
#include <string>

namespace ombrivale::net {

namespace {

// What keeps the URL from being a base address, or none. A base address is the start of every
// request URL: a query or a fragment would end up in the middle of them, and a user name or
// password would travel in the clear to wherever they go.
const char* fault_of(const Url& url) {
    if (url.scheme() != "https" && (url.scheme() != "http" || !is_loopback(url)))
        return "use https (http só em 127.0.0.1/localhost)";
    if (!url.username().empty() || !url.password().empty())
        return "tire o usuário e a senha do endereço (a parte antes de @)";
    if (url.query()) return "tire a consulta do endereço (a parte a partir de ?)";
    if (url.fragment()) return "tire o fragmento do endereço (a parte a partir de #)";
    return nullptr;
}

// The text as the caller gave it, with the password of its user information hidden: a refused
// address is repeated in a message the user sees and the log keeps.
std::string shown(std::string_view text, const Url& url) {
    if (url.password().empty()) return std::string(text);
    const std::size_t authority = std::min(text.find_first_not_of("/\\", text.find(':') + 1), text.size());
    const std::size_t authority_end = std::min(text.find_first_of("/\\?#", authority), text.size());
    const std::size_t at = text.substr(0, authority_end).rfind('@');
    if (at == std::string_view::npos || at < authority)
        return std::string(text.substr(0, authority)) + "***" + std::string(text.substr(authority_end));
    const std::size_t colon = text.substr(0, at).find(':', authority);
    const std::size_t hidden_from = colon == std::string_view::npos ? authority : colon + 1;
    return std::string(text.substr(0, hidden_from)) + "***" + std::string(text.substr(at));
}

}  // namespace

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
    const char* fault = fault_of(url);
    if (!fault) return url;
    return fail(shown(text, url) + ": " + fault);
}

}  // namespace ombrivale::net
