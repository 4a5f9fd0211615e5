#pragma once

#include <string>
#include <string_view>

namespace ombrivale::identity {

// The identity provider's endpoint `name` ("auth", "token", "logout") below the issuer: every
// trailing "/" of the issuer removed, then "/protocol/openid-connect/" and the name.
std::string endpoint(std::string_view issuer, std::string_view name);

}  // namespace ombrivale::identity
