#pragma once

#include <filesystem>
#include <string>

#include "support/temp_env.h"

namespace ombrivale::testing {

// Throwaway certificates made by tests/peers/make-test-ca.sh in a folder of their own, removed with
// it: "ca.pem" (the CA a test trusts through SSL_CERT_FILE), and "trusted", "wrong-host" and
// "untrusted" server pairs (NAME.pem, NAME.key). Throws std::runtime_error when the script fails.
class TestCertificates {
public:
    TestCertificates();

    std::filesystem::path ca() const { return folder_.path() / "ca.pem"; }
    std::filesystem::path certificate(const std::string& name) const { return folder_.path() / (name + ".pem"); }
    std::filesystem::path key(const std::string& name) const { return folder_.path() / (name + ".key"); }

private:
    TempDir folder_;
};

}  // namespace ombrivale::testing
