/*
 * Tests how a stored login is written and read, the login lock, loading from the vault, session
 * resume and logout. FreshVault gives each test its own XDG_CONFIG_HOME and a keychain that can be
 * made to fail one operation at a time. IdentityProvider adds a local HTTP service whose token and
 * logout endpoints give scripted answers, plus a stored login for the configured issuer. Most
 * provider tests first store a login, then script an answer, then call Session::resume or logout.
 * They then check the vault text, the captured log lines and the requests the service received.
 */
#include "identity/session.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/data_dir.h"
#include "encoding/base64.h"
#include "error/login_required.h"
#include "identity/dpop.h"
#include "identity/login.h"
#include "identity/login_lock.h"
#include "identity/stored.h"
#include "support/fake_keychain.h"
#include "support/log_capture.h"
#include "support/result_text.h"
#include "support/stand_in_suite.h"
#include "support/temp_env.h"
#include "vault/vault.h"

namespace ombrivale::identity {
namespace {

using nlohmann::json;
using ombrivale::testing::failure_of;
using ombrivale::testing::FakeKeychain;
using ombrivale::testing::LogCapture;
using ombrivale::testing::login_required;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::StandInSuite;
using ombrivale::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Makes a new DPoP key and returns it base64url-encoded, the form a stored login keeps; value()
// throws if making the key fails.
std::string new_encoded_key() { return encoding::encode_base64url(generate_dpop_key().value().span()); }

// The claims of a DPoP proof.
json claims_of(const std::string& proof) {
    // A proof has the form header.claims.signature, so the claims are the text between the first
    // and the last dot. For "h.c.s", first_dot is 1 and rfind gives 3, so substr(2, 1) gives "c".
    const auto first_dot = proof.find('.');
    const auto claims = encoding::decode_base64url(proof.substr(first_dot + 1, proof.rfind('.') - first_dot - 1));
    return json::parse(claims.value());
}

Stored stored_of(std::string issuer, std::string_view refresh_token, std::string_view dpop_key,
                 std::optional<std::string> session) {
    return Stored{std::move(issuer), SecretString(refresh_token), SecretString(dpop_key), std::move(session)};
}

// The fake store with switches for the one operation a case needs to fail.
class SwitchableKeychain final : public platform::Keychain {
public:
    // Each override fails with a fixed message while its switch is set and otherwise passes the
    // call on to the in-memory store.
    Result<std::optional<SecretBytes>> get(const platform::KeychainItem& item) override {
        if (refuse_get) return fail("o chaveiro recusou a leitura");
        return store.get(item);
    }
    Result<void> set(const platform::KeychainItem& item, std::span<const unsigned char> value) override {
        if (refuse_set) return fail("o chaveiro recusou a gravação");
        return store.set(item, value);
    }
    Result<void> remove(const platform::KeychainItem& item) override {
        if (refuse_remove) return fail("o chaveiro recusou a remoção");
        return store.remove(item);
    }

    // Holds the items between calls, so a test can read back what an operation under test wrote.
    FakeKeychain store;
    bool refuse_get = false;
    bool refuse_set = false;
    bool refuse_remove = false;
};

TEST(IdentityStored, WritesOneCompactObjectWithTheKeysInOrder) {
    struct Case {
        const char* name;
        Stored stored;
        const char* expected;
    };
    const Case cases[] = {
        {"with session", stored_of("https://id.example/realms/a", "rt", "k", "s-1"),
         R"({"issuer":"https://id.example/realms/a","refresh_token":"rt","dpop_key":"k","session":"s-1"})"},
        {"without session", stored_of("https://id.example", "rt", "k", std::nullopt),
         R"({"issuer":"https://id.example","refresh_token":"rt","dpop_key":"k","session":null})"},
        {"escapes", stored_of("a\"b\\c/é", "\n\t\x01\x7f", "k", "\b\f\r"),
         "{\"issuer\":\"a\\\"b\\\\c/é\",\"refresh_token\":\"\\n\\t\\u0001\x7f\",\"dpop_key\":\"k\","
         "\"session\":\"\\b\\f\\r\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SecretString text = stored_json(c.stored);
        EXPECT_EQ(text.view(), c.expected);
        // Reading the written text back must give each field again, so writing and reading agree.
        const auto back = read_stored(text.view());
        ASSERT_TRUE(back) << failure_of(back);
        EXPECT_EQ(back->issuer, c.stored.issuer);
        EXPECT_EQ(back->refresh_token.view(), c.stored.refresh_token.view());
        EXPECT_EQ(back->dpop_key.view(), c.stored.dpop_key.view());
        EXPECT_EQ(back->session, c.stored.session);
    }
}

TEST(IdentityStored, ReadsTheAcceptedFormsAndRefusesTheRest) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::string> session;
        const char* failure;  // nullptr: read
    };
    // Reading accepts a null or absent session, unknown keys and white space around the object.
    // Each failure is checked only by a substring of its message.
    const Case cases[] = {
        {"null session", R"({"issuer":"i","refresh_token":"r","dpop_key":"k","session":null})", std::nullopt, nullptr},
        {"absent session, other keys, white space after",
         " {\"other\":[1,{}],\"dpop_key\":\"k\",\"refresh_token\":\"r\",\"issuer\":\"i\"}\n ", std::nullopt, nullptr},
        {"session", R"({"issuer":"i","refresh_token":"r","dpop_key":"k","session":"s"})", "s", nullptr},
        {"missing key", R"({"issuer":"i","refresh_token":"r"})", std::nullopt, "missing field `dpop_key`"},
        {"text after the object", R"({"issuer":"i","refresh_token":"r","dpop_key":"k"}x)", std::nullopt,
         "trailing characters"},
        {"a number for a string", R"({"issuer":1,"refresh_token":"r","dpop_key":"k"})", std::nullopt,
         "expected a string"},
        {"not an object", R"("text")", std::nullopt, "expected struct Stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_stored(c.text);
        if (!c.failure) {
            ASSERT_TRUE(read) << failure_of(read);
            EXPECT_EQ(read->session, c.session);
        } else {
            EXPECT_THAT(failure_of(read), HasSubstr(c.failure));
        }
    }
}

// A data directory and an empty in-memory keychain, new for each test.
class FreshVault {
protected:
    // ASSERT inside a void helper returns only from the helper, so the test goes on after a failed
    // save.
    void put_vault_text(std::string_view text) { ASSERT_TRUE(vault::save(keychain_, text)); }
    std::string vault_text() {
        auto text = vault::load(keychain_).value();
        return text ? std::string(text->view()) : "<none>";
    }

    TempDir config_home_;
    // Members are built in the order they are declared, so the temporary directory exists before
    // XDG_CONFIG_HOME points at it.
    ScopedEnv config_env_{"XDG_CONFIG_HOME", config_home_.path().string()};
    SwitchableKeychain keychain_;
};

// value() throws if the data directory cannot be found.
std::filesystem::path lock_path() { return data_dir().value() / "login.lock"; }

class IdentityLoginLock : public ::testing::Test, protected FreshVault {};

TEST_F(IdentityLoginLock, WaitsWithALimitAndThenSaysAnotherProgramIsSigningIn) {
    const auto held = LoginLock::acquire();
    ASSERT_TRUE(held) << failure_of(held);
    // The first lock is still held, so this call gives up after 100 ms with LoginLockBusy. The
    // message names the lock file.
    const auto waited = LoginLock::acquire(100ms);
    ASSERT_FALSE(waited);
    EXPECT_TRUE(waited.error().is<LoginLockBusy>());
    EXPECT_EQ(waited.error().what(), "outro ombrivale está fazendo login ou renovando a sessão (" +
                                         lock_path().string() + " continua travado); tente de novo em instantes");
    // A login about to start only needs the file to be usable, not free.
    EXPECT_TRUE(LoginLock::check());
}

TEST_F(IdentityLoginLock, ALockFileThatCannotServeIsNamedAndStopsALoginBeforeTheBrowser) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* cause;
    };
    // The cause texts are the system's error messages for opening a directory, a symlink that
    // points at itself, and a file with no permissions.
    std::vector<Case> cases = {
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "Is a directory"},
        {"a dangling link", [](const fs::path& path) { fs::create_symlink("nowhere", path); },
         "Too many levels of symbolic links"},
    };
    // The superuser opens any file whatever its mode.
    if (::geteuid() != 0)
        cases.push_back({"a file without permissions",
                         [](const fs::path& path) {
                             // Makes a one-byte file and then takes away every permission, so
                             // opening it fails.
                             std::ofstream(path).put('x');
                             fs::permissions(path, fs::perms::none);
                         },
                         "Permission denied"});
    const Config config = Config::make("https://api.example", "https://id.example/realms/t").value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left at the path, since a folder, a link and a file
        // each block the next one from being made.
        fs::remove_all(lock_path());
        c.make(lock_path());
        const std::string expected = "não foi possível abrir a trava de login " + lock_path().string() + ": " + c.cause;
        EXPECT_EQ(failure_of(LoginLock::acquire()), expected);
        // start_login must fail with exactly the lock's error, so a lock that cannot be opened
        // stops the login at its start.
        EXPECT_EQ(failure_of(start_login(config, keychain_)), expected);
    }
}

class IdentityVault : public ::testing::Test, protected FreshVault {
protected:
    // LogCapture is one shared instance, so clearing it keeps lines from earlier tests out of each
    // check.
    void SetUp() override { LogCapture::instance().clear(); }

    static std::vector<std::string> log_lines() { return LogCapture::instance().lines(); }
};

// Three outcomes: an empty keychain gives no login and no log line; text that is not a valid
// stored login gives no login and one warning; a refused read is an error, not "no login".
TEST_F(IdentityVault, LoadsNoneWithAWarningWhenTheTextIsNoStoredLogin) {
    auto nothing = load_stored(keychain_);
    ASSERT_TRUE(nothing) << failure_of(nothing);
    EXPECT_FALSE(*nothing);
    EXPECT_THAT(log_lines(), IsEmpty());

    put_vault_text(R"({"issuer":"i","refresh_token":"r"})");
    auto unreadable = load_stored(keychain_);
    ASSERT_TRUE(unreadable) << failure_of(unreadable);
    EXPECT_FALSE(*unreadable);
    EXPECT_THAT(log_lines(),
                ElementsAre("WARN ombrivale_core::identity: conteúdo do cofre ilegível; tratado como sem login"));

    keychain_.refuse_get = true;
    EXPECT_EQ(failure_of(load_stored(keychain_)), "o chaveiro recusou a leitura");
}

// The stand-in service plays the provider's token and logout endpoints with scripted answers.
class IdentityProvider : public StandInSuite, protected FreshVault {
protected:
    static void answer(const char* endpoint_name, int status, const json& body) {
        // Scripts one answer for a POST under the realm "t", the realm path that issuer_ ends
        // with.
        answer_once("POST", std::string("/realms/t/protocol/openid-connect/") + endpoint_name, status, body);
    }

    // A stored login of the configured issuer, written with spaces that a re-save would drop, so
    // a test sees whether the vault was written again.
    std::string store_login(std::optional<std::string> session = "s-1") {
        // dump(1) adds newlines and indents that the compact form written by stored_json does not
        // have. If vault_text still equals the returned text after a call, the vault was not
        // written again.
        json text{{"issuer", issuer_}, {"refresh_token", "rt-1"}, {"dpop_key", key_}, {"session", nullptr}};
        if (session) text["session"] = *session;
        std::string spaced = text.dump(1);
        put_vault_text(spaced);
        return spaced;
    }

    // issuer_ is declared before config_, so it is set before config_ is made from it.
    std::string issuer_ = service().base_url() + "/realms/t";
    Config config_ = Config::make("https://api.example", issuer_).value();
    std::string key_ = new_encoded_key();
};

TEST_F(IdentityProvider, ResumeSavesOnlyARotatedRefreshToken) {
    store_login("s-1");
    // The answer rotates the refresh token and brings its own session_state; the vault text below
    // must keep "s-1".
    answer("token", 200, {{"access_token", "at-1"}, {"refresh_token", "rt-2"}, {"session_state", "other"}});
    const auto session = Session::resume(config_, keychain_);
    ASSERT_TRUE(session) << failure_of(session);
    EXPECT_EQ(session->access_token, "at-1");
    // The session of the login stays; the answer's session_state is not used.
    EXPECT_EQ(vault_text(),
              R"({"issuer":")" + issuer_ + R"(","refresh_token":"rt-2","dpop_key":")" + key_ + R"(","session":"s-1"})");
    EXPECT_THAT(log_lines(), ElementsAre("INFO ombrivale_core::identity: sessão renovada"));
    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 1u);
    // The refresh request sends the old token rt-1 with the client id and the refresh_token grant.
    EXPECT_EQ(requests[0].body, "client_id=ombrivale-desktop&grant_type=refresh_token&refresh_token=rt-1");

    struct Case {
        const char* name;
        json answer;
    };
    // When the answer repeats the stored token or gives null for it, resume must not write the
    // vault again.
    const Case unchanged[] = {
        {"same refresh token", {{"access_token", "at-2"}, {"refresh_token", "rt-1"}}},
        {"no refresh token", {{"access_token", "at-2"}, {"refresh_token", nullptr}}},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        const std::string before = store_login();
        answer("token", 200, c.answer);
        const auto again = Session::resume(config_, keychain_);
        ASSERT_TRUE(again) << failure_of(again);
        EXPECT_EQ(again->access_token, "at-2");
        EXPECT_EQ(vault_text(), before);
    }
}

TEST_F(IdentityProvider, ResumeFailuresLeaveTheStoredLoginAsItWas) {
    struct Case {
        const char* name;
        int status;
        json answer;  // null: no request is expected
        std::optional<LoginRequired::Case> login;
        const char* failure;  // checked when not empty
    };
    // An empty failure text means only the LoginRequired case and the unchanged vault are checked.
    // The grant-ended case must turn into LoginRequired::Case::Expired. Garbage, an array, a 503
    // page and an empty refresh token must fail without any LoginRequired case.
    const Case cases[] = {
        {"garbage", 200, "<garbage>", std::nullopt, "expected value at line 1 column 1"},
        {"object of another shape", 200, json::array({1, 2}), std::nullopt, ""},
        {"grant ended",
         400,
         {{"error", "invalid_grant"}, {"error_description", nullptr}},
         LoginRequired::Case::Expired,
         ""},
        {"provider error page", 503, "<html>down</html>", std::nullopt,
         "o Keycloak recusou o pedido (503 Service Unavailable)"},
        {"empty refresh token",
         200,
         {{"access_token", "at-1"}, {"refresh_token", ""}},
         std::nullopt,
         "o Keycloak devolveu um refresh_token vazio at line 1 column 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = store_login();
        answer("token", c.status, c.answer);
        const auto session = Session::resume(config_, keychain_);
        ASSERT_FALSE(session);
        EXPECT_EQ(login_required(session), c.login);
        // Testing the first character skips the message check when the expected text is empty.
        if (*c.failure) {
            EXPECT_EQ(failure_of(session), c.failure);
        }
        EXPECT_EQ(vault_text(), before);
    }
}

TEST_F(IdentityProvider, ResumeWithoutAUsableLoginSendsNothing) {
    // With nothing stored, resume reports NotLoggedIn.
    EXPECT_EQ(login_required(Session::resume(config_, keychain_)), LoginRequired::Case::NotLoggedIn);

    // One trailing "/" makes it another issuer.
    put_vault_text(stored_json(stored_of(issuer_ + "/", "rt", key_, std::nullopt)).view());
    EXPECT_EQ(login_required(Session::resume(config_, keychain_)), LoginRequired::Case::NotLoggedIn);
    EXPECT_THAT(log_lines(),
                ElementsAre("WARN ombrivale_core::identity: o login guardado é de outro issuer (" + issuer_ + "/)"));

    // A trailing "=" makes the key invalid base64url, so resume fails before any request; the
    // check after it confirms that none of the three calls reached the service.
    put_vault_text(stored_json(stored_of(issuer_, "rt", key_ + "=", std::nullopt)).view());
    EXPECT_EQ(failure_of(Session::resume(config_, keychain_)), "a chave DPoP guardada não está em base64url válido");
    EXPECT_THAT(service().requests(), IsEmpty());
}

// The token call succeeds, but because the rotated token cannot be saved, resume fails with the
// keychain's error.
TEST_F(IdentityProvider, ResumeFailsWhenTheRotatedTokenCannotBeSaved) {
    store_login();
    answer("token", 200, {{"access_token", "at-1"}, {"refresh_token", "rt-2"}});
    keychain_.refuse_set = true;
    EXPECT_EQ(failure_of(Session::resume(config_, keychain_)), "o chaveiro recusou a gravação");
}

TEST_F(IdentityProvider, LogoutEndsTheProviderSessionAndRemovesTheLogin) {
    store_login();
    // A 204 with an empty body is the answer that ends the provider session.
    answer("logout", 204, "");
    const auto removed = logout(keychain_);
    ASSERT_TRUE(removed) << failure_of(removed);
    EXPECT_EQ(*removed, LoggedOut::session_ended);
    EXPECT_EQ(vault_text(), "<none>");
    EXPECT_THAT(log_lines(), ElementsAre("INFO ombrivale_core::identity: logout concluído"));
    const auto requests = service().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/realms/t/protocol/openid-connect/logout");
    EXPECT_EQ(requests[0].body, "client_id=ombrivale-desktop&refresh_token=rt-1");
    // The logout request carries a DPoP proof whose htu is the issuer's logout endpoint and which
    // has no nonce claim.
    const json claims = claims_of(requests[0].headers.at("dpop"));
    EXPECT_EQ(claims["htu"], issuer_ + "/protocol/openid-connect/logout");
    EXPECT_FALSE(claims.contains("nonce"));
}

TEST_F(IdentityProvider, LogoutRemovesTheLoginWhateverTheProviderSays) {
    struct Case {
        const char* name;
        std::string issuer;
        int status;           // 0: no answer scripted
        std::string outcome;  // "refused", or the error's text
        std::vector<std::string> log;
    };
    const std::string prefix = "o login foi apagado deste computador, mas não deu para encerrar a sessão no servidor: ";
    const Case cases[] = {
        {"refused", issuer_, 400, "refused", {"WARN ombrivale_core::identity: logout recusado pelo Keycloak"}},
        {"unreachable", "http://127.0.0.1:9/realms/t", 0, prefix, {}},
        {"issuer refused by the address policy", "http://id.example/realms/t", 0, prefix, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::instance().clear();
        put_vault_text(stored_json(stored_of(c.issuer, "rt", key_, std::nullopt)).view());
        if (c.status) answer("logout", c.status, {{"error", "invalid_grant"}});
        const auto removed = logout(keychain_);
        if (c.outcome == "refused") {
            ASSERT_TRUE(removed) << failure_of(removed);
            EXPECT_EQ(*removed, LoggedOut::provider_refused);
        } else {
            ASSERT_FALSE(removed);
            // The error's own text follows directly: no context of the logout request in between.
            EXPECT_THAT(removed.error().what(), ::testing::StartsWith(c.outcome));
            // One message and a text longer than the prefix show that the cause follows the prefix
            // directly.
            EXPECT_EQ(removed.error().messages().size(), 1u);
            EXPECT_GT(removed.error().what().size(), c.outcome.size());
        }
        EXPECT_EQ(log_lines(), c.log);
        EXPECT_EQ(vault_text(), "<none>");
    }
}

TEST_F(IdentityProvider, LogoutWithNothingStoredStillClearsTheVault) {
    // A file left at enc_path with nothing in the keychain must still be deleted. The result is
    // nothing_stored and no request is sent.
    const auto overflow = vault::enc_path().value();
    std::ofstream(overflow) << "left over";
    const auto removed = logout(keychain_);
    ASSERT_TRUE(removed) << failure_of(removed);
    EXPECT_EQ(*removed, LoggedOut::nothing_stored);
    EXPECT_FALSE(std::filesystem::exists(overflow));
    EXPECT_THAT(service().requests(), IsEmpty());
}

TEST_F(IdentityProvider, LogoutRemovesTheLoginWhateverTheLockFileIs) {
    // A directory at the lock path cannot be opened; logout goes on anyway and logs a warning
    // naming the cause before its usual line.
    std::filesystem::create_directory(lock_path());
    store_login();
    answer("logout", 204, "");
    const auto removed = logout(keychain_);
    ASSERT_TRUE(removed) << failure_of(removed);
    EXPECT_EQ(*removed, LoggedOut::session_ended);
    EXPECT_EQ(vault_text(), "<none>");
    EXPECT_THAT(log_lines(), ElementsAre("WARN ombrivale_core::identity: logout sem a trava de login: "
                                         "não foi possível abrir a trava de login " +
                                             lock_path().string() + ": Is a directory",
                                         "INFO ombrivale_core::identity: logout concluído"));
}

TEST_F(IdentityProvider, LogoutReportsTheVaultFirst) {
    store_login();
    answer("logout", 204, "");
    // With removal refused, the logout request has already been sent (one request), yet the error
    // reported is the vault's.
    keychain_.refuse_remove = true;
    EXPECT_EQ(failure_of(logout(keychain_)), "o chaveiro recusou a remoção");
    EXPECT_EQ(service().requests().size(), 1u);

    // With reading refused, logout fails before sending anything, so the count stays at one.
    keychain_.refuse_get = true;
    EXPECT_EQ(failure_of(logout(keychain_)), "o chaveiro recusou a leitura");
    EXPECT_EQ(service().requests().size(), 1u);
}

}  // namespace
}  // namespace ombrivale::identity
