#pragma once

#include <string>

#include "support/peer_process.h"
#include "support/temp_env.h"
#include "support/test_certificates.h"

namespace ombrivale::testing {

// What a user behind a company proxy has: the stand-in service spoken to over https (its
// certificate signed by a throwaway CA that SSL_CERT_FILE makes trusted), reached through the
// stand-in CONNECT proxy that https_proxy names. The control calls stay plain http and direct.
class ProxiedTlsService {
public:
    ProxiedTlsService();

    StandInService& service() { return service_; }
    const ConnectProxy& proxy() const { return proxy_; }
    // "https://127.0.0.1:N": the service's address as the code under test uses it.
    std::string base_url() const;
    // "127.0.0.1:N", as a CONNECT request names the service.
    std::string authority() const;

private:
    TestCertificates certificates_;
    StandInService service_;
    ConnectProxy proxy_;
    ScopedEnv roots_;
    ScopedEnv proxy_env_;
};

}  // namespace ombrivale::testing
