#include "support/test_certificates.h"

#include <cstdlib>
#include <stdexcept>

namespace ombrivale::testing {

TestCertificates::TestCertificates() {
    const std::string script = std::string(OMBRIVALE_PEERS_DIR) + "/make-test-ca.sh";
    const std::string command = "bash '" + script + "' '" + folder_.path().string() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-test-ca.sh failed");
}

}  // namespace ombrivale::testing
