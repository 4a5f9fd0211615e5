#include "support/signed_in_stand_ins.h"

#include "config/config.h"
#include "identity/login.h"
#include "identity/session.h"
#include "platform/browser.h"
#include "support/wait.h"
#include "vault/vault.h"

namespace ombrivale::testing {

PeerProcess* ProviderAndService::idp_ = nullptr;
PeerProcess* ProviderAndService::service_ = nullptr;

void ProviderAndService::SetUpTestSuite() {
    idp_ = new PeerProcess("idp.js");
    service_ = new PeerProcess("service.js", {"--idp", idp_->base_url()});
}

void ProviderAndService::TearDownTestSuite() {
    delete service_;
    delete idp_;
    service_ = idp_ = nullptr;
}

HeldProviderAnswers::HeldProviderAnswers(const PeerProcess& idp, int skip) : idp_(idp) {
    idp_.call("POST", "/__control/hold-answers?skip=" + std::to_string(skip));
}

bool HeldProviderAnswers::one_waits() const {
    return wait_until(
        [&] { return nlohmann::json::parse(idp_.call("GET", "/__control/held-answers"))["held"].get<int>() > 0; });
}

void HeldProviderAnswers::release() {
    if (released_) return;
    released_ = true;
    idp_.call("POST", "/__control/release-answers");
}

void SignedInStandIns::SetUp() {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "no D-Bus session: run the tests inside scripts/with-keyring; under CTest only fixtures named "
           "*RealKeyring get it, as they hold the keychain's lock";
    service_->call("POST", "/__control/reset");
    keychain_ = platform::secret_service_keychain();
    ASSERT_TRUE(vault::clear(*keychain_));
    sign_in();
}

void SignedInStandIns::TearDown() {
    if (keychain_) (void)vault::clear(*keychain_);
}

void SignedInStandIns::set_fixture(const nlohmann::json& fixture) {
    service_->call("POST", "/__control/fixture", fixture);
}

std::string SignedInStandIns::renewal_failure() const {
    const Config config = Config::make(service_->base_url(), issuer_).value();
    const auto renewed = identity::Session::resume(config, *keychain_);
    return renewed ? "" : renewed.error().what();
}

void SignedInStandIns::sign_in() {
    const Config config = Config::make(service_->base_url(), issuer_).value();
    auto pending = identity::start_login(config, *keychain_);
    ASSERT_TRUE(pending) << pending.error().what();
    const auto browser = platform::xdg_open_browser();
    const auto session = std::move(*pending).finish(config, *keychain_, *browser);
    ASSERT_TRUE(session) << session.error().what();
    // The stand-in browser goes on in the background; let it end before the test goes on.
    EXPECT_TRUE(wait_until([&] { return read_file(browser_log_).ends_with("done\n"); }))
        << "the stand-in browser never finished: " << read_file(browser_log_);
}

}  // namespace ombrivale::testing
