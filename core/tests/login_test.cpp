#include "identity/login.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "encoding/base64.h"
#include "error/login_required.h"
#include "identity/session.h"
#include "identity/stored.h"
#include "support/log_capture.h"
#include "support/peer_process.h"
#include "support/result_text.h"
#include "support/temp_env.h"
#include "support/wait.h"
#include "vault/vault.h"

// The browser login end to end: the real identity provider (tests/peers/idp.js), the stand-in
// browser (tests/peers/xdg-open, first on PATH) and the real Secret Service of scripts/with-keyring.
namespace ombrivale::identity {
namespace {

using nlohmann::json;
using ombrivale::testing::failure_of;
using ombrivale::testing::LogCapture;
using ombrivale::testing::login_required;
using ombrivale::testing::PeerProcess;
using ombrivale::testing::read_file;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::TempDir;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

std::string s256(std::string_view verifier) {
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &size, EVP_sha256(), nullptr);
    return encoding::encode_base64url(std::span(digest, size));
}

// A raw HTTP client for the loopback listener: sends `request`, returns all that came back.
std::string exchange_raw(std::uint16_t port, std::string_view request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char chunk[4096];
        for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

std::string page(std::string_view status, std::string_view message) {
    const std::string body =
        R"(<!doctype html><meta charset="utf-8"><title>Ombrivale</title><p>)" + std::string(message) + "</p>";
    return "HTTP/1.1 " + std::string(status) +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// One provider for the suite; each test gets its own data directory, browser profile and log, and
// an empty vault in the session's real keychain.
class LoginEndToEndRealKeyring : public ::testing::Test {
protected:
    static void SetUpTestSuite() { idp_ = new PeerProcess("idp.js"); }
    static void TearDownTestSuite() {
        delete idp_;
        idp_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "no D-Bus session: run the tests inside scripts/with-keyring";
        keychain_ = platform::secret_service_keychain();
        ASSERT_TRUE(vault::clear(*keychain_));
        LogCapture::instance().clear();
    }
    void TearDown() override { (void)vault::clear(*keychain_); }

    // No browser can be found while this lives: the test plays the user who opens the address.
    struct WithoutBrowser {
        TempDir empty_path;
        ScopedEnv no_browser{"PATH", empty_path.path().string()};
    };

    // Runs a whole login with the stand-in browser in `mode` and waits until the browser is done.
    Result<Session> login(const std::string& mode = "") {
        auto pending = start_login(config_, *keychain_);
        if (!pending) return fail(pending.error());
        return finish_with_browser(std::move(*pending), mode);
    }

    Result<Session> finish_with_browser(PendingLogin pending, const std::string& mode) {
        std::filesystem::remove(browser_log_);
        ScopedEnv browser_mode("OMBRIVALE_TEST_BROWSER", mode);
        auto session = std::move(pending).finish(config_, *keychain_, *browser_);
        wait_for_browser();
        return session;
    }

    void wait_for_browser() const {
        testing::wait_until([&] { return browser_log().ends_with("done\n"); });
    }
    std::string browser_log() const { return read_file(browser_log_); }

    std::optional<Stored> stored() const {
        auto loaded = load_stored(*keychain_);
        EXPECT_TRUE(loaded) << failure_of(loaded);
        return loaded ? std::move(*loaded) : std::nullopt;
    }

    static std::vector<std::string> live_access_tokens() {
        std::vector<std::string> tokens;
        for (const auto& entry : json::parse(idp_->call("GET", "/__control/access-tokens")))
            tokens.push_back(entry.at("token"));
        return tokens;
    }
    // The provider's recording of token and logout requests, from request `from` on.
    static json provider_requests(std::size_t from = 0) {
        const json all = json::parse(idp_->call("GET", "/__control/requests"));
        return json(
            std::vector<json>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()));
    }
    static std::vector<std::string> log_lines() { return LogCapture::instance().lines(); }

    static PeerProcess* idp_;
    const std::string issuer_ = idp_->base_url() + "/realms/test";
    const Config config_ = Config::make("https://api.example", issuer_).value();
    TempDir home_;
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv path_env_{"PATH", testing::path_with_stand_ins()};
    std::filesystem::path browser_log_ = home_.path() / "browser.log";
    ScopedEnv browser_log_env_{"OMBRIVALE_TEST_BROWSER_LOG", browser_log_.string()};
    ScopedEnv browser_jar_env_{"OMBRIVALE_TEST_BROWSER_JAR", (home_.path() / "jar-1.txt").string()};
    std::unique_ptr<platform::Keychain> keychain_;
    std::unique_ptr<platform::Browser> browser_ = platform::xdg_open_browser();
};

PeerProcess* LoginEndToEndRealKeyring::idp_ = nullptr;

TEST_F(LoginEndToEndRealKeyring, SignsInThroughTheBrowserAndResumesWithARotatedToken) {
    auto pending = start_login(config_, *keychain_);
    ASSERT_TRUE(pending) << failure_of(pending);
    const std::uint16_t port = pending->listener.port();
    EXPECT_EQ(pending->redirect_uri, "http://127.0.0.1:" + std::to_string(port) + "/callback");
    EXPECT_EQ(pending->state.size(), 22u);
    EXPECT_EQ(pending->code_verifier.size(), 43u);
    EXPECT_EQ(pending->auth_url.href(),
              issuer_ +
                  "/protocol/openid-connect/auth?response_type=code&client_id=ombrivale-desktop"
                  "&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                  std::to_string(port) +
                  "%2Fcallback"
                  "&scope=openid+organization%3A*+offline_access&code_challenge=" +
                  s256(pending->code_verifier.view()) + "&code_challenge_method=S256&state=" + pending->state);

    const auto session = finish_with_browser(std::move(*pending), "");
    ASSERT_TRUE(session) << failure_of(session);
    EXPECT_THAT(live_access_tokens(), Contains(session->access_token));
    EXPECT_THAT(browser_log(), HasSubstr("callback answered 200"));
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"INFO ombrivale_core::identity: login iniciado; aguardando o redirect em "
                                        "http://127.0.0.1:" +
                                            std::to_string(port) + "/callback",
                                        "INFO ombrivale_core::identity: login concluído"}));

    const auto login = stored();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->issuer, config_.issuer.href());
    EXPECT_EQ(encoding::decode_base64url(login->dpop_key.view()).value().size(), 138u);
    EXPECT_TRUE(login->session);
    // The provider demands a server nonce, so the exchange took two requests.
    const json exchange = provider_requests();
    ASSERT_EQ(exchange.size(), 2u);
    EXPECT_EQ(exchange[0]["error"], "use_dpop_nonce");
    EXPECT_EQ(exchange[1]["status"], 200);

    const std::size_t before_resume = provider_requests().size();
    const auto resumed = Session::resume(config_, *keychain_);
    ASSERT_TRUE(resumed) << failure_of(resumed);
    EXPECT_NE(resumed->access_token, session->access_token);
    EXPECT_THAT(live_access_tokens(), Contains(resumed->access_token));
    const auto rotated = stored();
    ASSERT_TRUE(rotated);
    EXPECT_NE(rotated->refresh_token.view(), login->refresh_token.view());
    EXPECT_EQ(rotated->dpop_key.view(), login->dpop_key.view());
    EXPECT_EQ(rotated->session, login->session);
    EXPECT_EQ(provider_requests(before_resume).back()["form"], json({"client_id", "grant_type", "refresh_token"}));
    // The rotated token is the one that works now.
    ASSERT_TRUE(Session::resume(config_, *keychain_));
}

TEST_F(LoginEndToEndRealKeyring, ResumeAfterTheProviderEndedTheGrantRequiresANewLogin) {
    ASSERT_TRUE(login());
    idp_->call("POST", "/__control/revoke-grants");
    const auto before = stored();
    const auto resumed = Session::resume(config_, *keychain_);
    EXPECT_EQ(login_required(resumed), LoginRequired::Case::Expired) << failure_of(resumed);
    const auto after = stored();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->refresh_token.view(), before->refresh_token.view());
}

TEST_F(LoginEndToEndRealKeyring, LogoutEndsTheGrantAndEmptiesTheVault) {
    const auto session = login();
    ASSERT_TRUE(session) << failure_of(session);
    LogCapture::instance().clear();
    const auto removed = logout(*keychain_);
    ASSERT_TRUE(removed) << failure_of(removed);
    EXPECT_EQ(*removed, LoggedOut::session_ended);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"INFO ombrivale_core::identity: logout concluído"});
    EXPECT_EQ(provider_requests().back()["status"], 204);
    EXPECT_THAT(live_access_tokens(), Not(Contains(session->access_token)));
    EXPECT_FALSE(stored());
    EXPECT_EQ(login_required(Session::resume(config_, *keychain_)), LoginRequired::Case::NotLoggedIn);
}

TEST_F(LoginEndToEndRealKeyring, ANewLoginEndsTheOlderSessionOnlyWhenItIsAnotherOne) {
    ASSERT_TRUE(login());
    const auto first = stored();

    // Same browser profile: the provider keeps its session, so nothing is ended.
    const std::size_t before_second = provider_requests().size();
    LogCapture::instance().clear();
    ASSERT_TRUE(login());
    EXPECT_EQ(stored()->session, first->session);
    for (const auto& request : provider_requests(before_second))
        EXPECT_THAT(request["path"].get<std::string>(), Not(HasSubstr("logout")));
    EXPECT_THAT(log_lines(), Not(Contains(HasSubstr("sessão anterior"))));

    // Another browser profile is another session: the older one is ended at the provider.
    const std::size_t before_third = provider_requests().size();
    ScopedEnv other_profile("OMBRIVALE_TEST_BROWSER_JAR", (home_.path() / "jar-2.txt").string());
    LogCapture::instance().clear();
    ASSERT_TRUE(login());
    EXPECT_NE(stored()->session, first->session);
    const json later = provider_requests(before_third);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later.back()["path"], "/realms/test/protocol/openid-connect/logout");
    EXPECT_EQ(later.back()["status"], 204);
    EXPECT_THAT(log_lines(), Contains("INFO ombrivale_core::identity: sessão anterior encerrada"));

    // An older login the provider no longer knows cannot be ended; that is said, and the new login
    // still completes.
    idp_->call("POST", "/__control/revoke-grants");
    ScopedEnv third_profile("OMBRIVALE_TEST_BROWSER_JAR", (home_.path() / "jar-3.txt").string());
    LogCapture::instance().clear();
    ASSERT_TRUE(login());
    EXPECT_THAT(log_lines(), Contains("WARN ombrivale_core::identity: sessão anterior não foi encerrada: "
                                      "logout recusado pelo Keycloak"));
    EXPECT_THAT(log_lines(), Not(Contains(HasSubstr("sessão anterior encerrada"))));
    EXPECT_TRUE(Session::resume(config_, *keychain_));
}

TEST_F(LoginEndToEndRealKeyring, RefusedCallbacksEndTheLoginWithTheirReason) {
    struct Case {
        const char* name;
        std::string query;  // "{state}" stands for the login's state
        const char* failure;
    };
    const Case cases[] = {
        {"provider refused", "error=access_denied&error_description=no&state={state}&code=c",
         "o login foi recusado: access_denied"},
        {"provider's reason with a line of its own", "error=x%0D%0ASua%20sess%C3%A3o%20expirou&state={state}",
         "o login foi recusado: x\\r\\nSua sessão expirou"},
        {"wrong state", "state=wrong&code=c", "o retorno do login não confere (state inválido)"},
        {"no query at all", "", "o retorno do login não confere (state inválido)"},
        {"no code", "state={state}", "o retorno do login veio sem código"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pending = start_login(config_, *keychain_);
        ASSERT_TRUE(pending) << failure_of(pending);
        std::string query = c.query;
        if (const auto at = query.find("{state}"); at != std::string::npos) query.replace(at, 7, pending->state);
        const auto session = finish_with_browser(std::move(*pending), "callback-query:" + query);
        EXPECT_EQ(failure_of(session), c.failure);
        EXPECT_THAT(browser_log(), HasSubstr("callback answered 400"));
        EXPECT_FALSE(stored());
    }
}

// Without a browser the user opens the address by hand; this test plays that user with raw
// connections, one of which is not a browser at all.
TEST_F(LoginEndToEndRealKeyring, ServesStrayRequestsAndAnswersTheCallbackOnlyAfterTheExchange) {
    WithoutBrowser by_hand;
    auto pending = start_login(config_, *keychain_);
    ASSERT_TRUE(pending) << failure_of(pending);
    const std::uint16_t port = pending->listener.port();
    const std::string state = pending->state;
    auto finished =
        std::async(std::launch::async, [&] { return std::move(*pending).finish(config_, *keychain_, *browser_); });

    EXPECT_EQ(exchange_raw(port, "GET /favicon.ico HTTP/1.1\r\n\r\n"), page("404 Not Found", "Página não encontrada."));
    EXPECT_EQ(exchange_raw(port, "GET\r\n"), page("404 Not Found", "Página não encontrada."));  // target "/"
    EXPECT_EQ(exchange_raw(port, "GET /callback/?state=" + state + "&code=c HTTP/1.1\r\n\r\n"),
              page("404 Not Found", "Página não encontrada."));
    EXPECT_EQ(exchange_raw(port, "GET /\xff\xfe HTTP/1.1\r\n"), "");  // not UTF-8: dropped unanswered
    EXPECT_EQ(exchange_raw(port, std::string(9000, 'A')), "");        // no end of line in sight
    // A POST is judged like a GET; the code is not one the provider issued, so the exchange fails
    // and the page says so.
    EXPECT_EQ(exchange_raw(port, "POST /callback?state=" + state + "&code=forged HTTP/1.1\r\n\r\n"),
              page("400 Bad Request", "O login não foi concluído. Volte ao terminal para ver o motivo."));

    const auto session = finished.get();
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().outermost(), "o login não foi concluído");
    EXPECT_EQ(login_required(session), LoginRequired::Case::Expired);
    EXPECT_THAT(log_lines(), Contains("WARN ombrivale_core::identity: navegador não abriu: No such file or directory"));
    EXPECT_FALSE(stored());
}

// A login given up (cancelled, or replaced by a newer one) closes its listener: the tab the user
// left open can no longer bring its answer, and the login stored before stays.
TEST_F(LoginEndToEndRealKeyring, AStoppedLoginClosesItsListenerAndKeepsTheStoredLogin) {
    ASSERT_TRUE(login());
    const std::string before(stored()->refresh_token.view());
    WithoutBrowser by_hand;
    auto pending = start_login(config_, *keychain_);
    ASSERT_TRUE(pending) << failure_of(pending);
    const std::uint16_t port = pending->listener.port();
    const std::string state = pending->state;
    const ListenerStop stop = pending->stopper();
    auto finished =
        std::async(std::launch::async, [&] { return std::move(*pending).finish(config_, *keychain_, *browser_); });

    stop.stop();
    EXPECT_EQ(failure_of(finished.get()), "o login foi cancelado");
    EXPECT_EQ(exchange_raw(port, "GET /callback?state=" + state + "&code=late HTTP/1.1\r\n\r\n"), "");
    EXPECT_EQ(stored()->refresh_token.view(), before);
}

// A keychain that reads but refuses to store, as one whose collection is locked or read-only.
class KeychainRefusingWrites final : public platform::Keychain {
public:
    explicit KeychainRefusingWrites(platform::Keychain& real) : real_(real) {}
    Result<std::optional<SecretBytes>> get(const platform::KeychainItem& item) override { return real_.get(item); }
    Result<void> set(const platform::KeychainItem&, std::span<const unsigned char>) override {
        return fail("o chaveiro recusou a gravação");
    }
    Result<void> remove(const platform::KeychainItem& item) override { return real_.remove(item); }

private:
    platform::Keychain& real_;
};

// A login the keychain cannot keep ends its own session at the provider, where its grant would
// otherwise live on as one of the user's sessions.
TEST_F(LoginEndToEndRealKeyring, ALoginThatCannotBeStoredEndsItsSession) {
    KeychainRefusingWrites refusing(*keychain_);
    auto pending = start_login(config_, refusing);
    ASSERT_TRUE(pending) << failure_of(pending);
    const std::size_t before = provider_requests().size();
    std::filesystem::remove(browser_log_);
    const auto session = std::move(*pending).finish(config_, refusing, *browser_);
    wait_for_browser();
    EXPECT_EQ(failure_of(session), "o chaveiro recusou a gravação");
    const json requests = provider_requests(before);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back()["path"], "/realms/test/protocol/openid-connect/logout");
    EXPECT_EQ(requests.back()["status"], 204);
    EXPECT_FALSE(stored());
}

TEST_F(LoginEndToEndRealKeyring, ConcurrentResumesNeverSpendOneRefreshTokenTwice) {
    ASSERT_TRUE(login());
    // Without the lock two of these would present the same refresh token, and the provider's reuse
    // detection would end the grant for all of them.
    std::vector<std::future<Result<Session>>> resumes;
    for (int i = 0; i < 4; ++i)
        resumes.push_back(std::async(std::launch::async, [&] {
            auto keychain = platform::secret_service_keychain();
            return Session::resume(config_, *keychain);
        }));
    for (auto& resume : resumes) {
        const auto session = resume.get();
        EXPECT_TRUE(session) << failure_of(session);
    }
    const auto after = Session::resume(config_, *keychain_);
    EXPECT_TRUE(after) << failure_of(after);
}

}  // namespace
}  // namespace ombrivale::identity
