#include "identity/endpoint.h"

namespace ombrivale::identity {

std::string endpoint(std::string_view issuer, std::string_view name) {
    while (issuer.ends_with('/')) issuer.remove_suffix(1);
    std::string url(issuer);
    url += "/protocol/openid-connect/";
    url += name;
    return url;
}

}  // namespace ombrivale::identity
