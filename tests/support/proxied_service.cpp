#include "support/proxied_service.h"

namespace ombrivale::testing {

ProxiedTlsService::ProxiedTlsService()
    : service_({"--tls-cert", certificates_.certificate("trusted").string(), "--tls-key",
                certificates_.key("trusted").string()}),
      roots_("SSL_CERT_FILE", certificates_.ca().string()),
      proxy_env_("https_proxy", proxy_.base_url()) {}

std::string ProxiedTlsService::base_url() const { return "https://" + authority(); }

std::string ProxiedTlsService::authority() const { return "127.0.0.1:" + std::to_string(service_.port()); }

}  // namespace ombrivale::testing
