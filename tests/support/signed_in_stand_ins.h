#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/keychain.h"
#include "support/peer_process.h"
#include "support/temp_env.h"

namespace ombrivale::testing {

// While it lives, the stand-in provider's successful token and logout answers wait until released,
// all but the next `skip`: a refresh token is already rotated, or a grant ended, while its answer
// waits, as at a provider that is slow to answer.
class HeldProviderAnswers {
public:
    explicit HeldProviderAnswers(const PeerProcess& idp, int skip = 0);
    ~HeldProviderAnswers() { release(); }
    HeldProviderAnswers(const HeldProviderAnswers&) = delete;
    HeldProviderAnswers& operator=(const HeldProviderAnswers&) = delete;

    // Waits until an answer is held; false when a test would give up.
    bool one_waits() const;
    // Sends the waiting answers and holds no more.
    void release();

private:
    const PeerProcess& idp_;
    bool released_ = false;
};

// The stand-in identity provider and service (which accepts only the tokens the provider issued),
// shared by the suite.
class ProviderAndService : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static PeerProcess* idp_;
    static PeerProcess* service_;
    const std::string issuer_ = idp_->base_url() + "/realms/test";
};

// The program's commands end to end: the stand-ins of `ProviderAndService` and a login made before
// every test through the stand-in browser, first on PATH, and kept in the session's real Secret
// Service. Every test has its own configuration folder and starts from the service's default
// fixture.
class SignedInStandIns : public ProviderAndService {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces parts of the service's fixture: {"catalogs":{"acme":{...}}, ...}.
    static void set_fixture(const nlohmann::json& fixture);

    // Why the stored login does not renew, or nothing when it does: a spent refresh token is
    // refused (and its grant ended).
    std::string renewal_failure() const;

    TempDir home_;
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv api_env_{"OMBRIVALE_API_URL", service_->base_url()};
    ScopedEnv issuer_env_{"OMBRIVALE_ISSUER", issuer_};
    ScopedEnv path_env_{"PATH", path_with_stand_ins()};
    std::filesystem::path browser_log_ = home_.path() / "browser.log";
    ScopedEnv browser_log_env_{"OMBRIVALE_TEST_BROWSER_LOG", browser_log_.string()};
    ScopedEnv browser_jar_env_{"OMBRIVALE_TEST_BROWSER_JAR", (home_.path() / "jar.txt").string()};
    std::unique_ptr<platform::Keychain> keychain_;

private:
    void sign_in();
};

}  // namespace ombrivale::testing
