#pragma once

namespace ombrivale {

// The production addresses, used when neither an option nor its environment variable says
// otherwise: the service's API, its identity provider's realm, and its web application.
inline constexpr const char* default_api_url = "https://api.ombrivale.com";
inline constexpr const char* default_issuer = "https://login.ombrivale.com/realms/ombrivale";
inline constexpr const char* default_web_url = "https://app.ombrivale.com";

}  // namespace ombrivale
