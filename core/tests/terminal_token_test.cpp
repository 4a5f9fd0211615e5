#include "terminal/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/stand_in_suite.h"

namespace ombrivale::terminal {
namespace {

using api::connection::Logon;
using nlohmann::json;
using nlohmann::ordered_json;
using ombrivale::testing::StandInSuite;

constexpr const char* token_path = "/api/v1/workspaces/acme/connections/srv-1/token";
constexpr const char* auth_path = "/api/v1/workspaces/acme/connections/srv-1/auth";

const json full_token = {{"token", "tok"},
                         {"proxyAddress", "wss://gw.example.com/ws"},
                         {"grant", "h.p.s"},
                         {"agentPublicKey", "QUJD"},
                         {"sealedCredential", "sealed"}};

class TerminalTokenTest : public StandInSuite {
protected:
    api::Client client() const { return api::Client{config_, "test-token"}; }

    static void answer(const char* path, int status, const json& body) { answer_once("POST", path, status, body); }

    // The body of the only request, parsed with its key order.
    static ordered_json sent_body() {
        const auto requests = service().requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? ordered_json() : ordered_json::parse(requests.front().body);
    }

    Config config_ = Config::make(service().base_url(), "http://127.0.0.1:9/realms/ombrivale").value();
};

TEST_F(TerminalTokenTest, RequestBodyNamesTheLogonThenTheKeyThenTheCommand) {
    struct Case {
        const char* name;
        Logon logon;
        std::optional<std::string_view> command;
        const char* body;
    };
    const Case cases[] = {
        {"stored credential, no command", Logon{Logon::Stored{"cred-1"}}, std::nullopt,
         R"({"credentialId":"cred-1","browserPublicKey":"PK=="})"},
        {"typed credential with empty domain and a command",
         Logon{Logon::Typed{"ana", "", SecretString(std::string_view("s3nha")), false}}, "uname -a | tr a b",
         R"({"username":"ana","domain":"","password":"s3nha","store":false,"browserPublicKey":"PK==","command":"uname -a | tr a b"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().reset();
        answer(token_path, 200, full_token);
        const auto token = issue_terminal_token(client(), "acme", "srv-1", "PK==", c.logon, c.command);
        ASSERT_TRUE(token) << token.error().what();
        EXPECT_EQ(sent_body().dump(), c.body);
        EXPECT_EQ(service().requests().front().path, token_path);
    }
}

TEST_F(TerminalTokenTest, ReadsTheTokenAndRefusesAnIncompleteOne) {
    json without_sealed = full_token;
    without_sealed.erase("sealedCredential");
    json null_sealed = full_token;
    null_sealed["sealedCredential"] = nullptr;
    json without_grant = full_token;
    without_grant.erase("grant");
    json numeric_token = full_token;
    numeric_token["token"] = 5;

    struct Case {
        const char* name;
        int status;
        json body;
        std::optional<std::string> sealed;
        const char* error;  // nullptr: read
    };
    const Case cases[] = {
        {"complete", 200, full_token, "sealed", nullptr},
        {"unknown keys ignored", 201,
         [] {
             json t = full_token;
             t["ttl"] = 30;
             return t;
         }(),
         "sealed", nullptr},
        {"without sealed credential", 200, without_sealed, std::nullopt, nullptr},
        {"null sealed credential", 200, null_sealed, std::nullopt, nullptr},
        {"without grant", 200, without_grant, std::nullopt, "missing field `grant`"},
        {"token of the wrong type", 200, numeric_token, std::nullopt, "invalid type: integer `5`, expected a string"},
        {"no content", 204, "", std::nullopt, "invalid type: null, expected struct TerminalToken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().reset();
        answer(token_path, c.status, c.body);
        const auto token =
            issue_terminal_token(client(), "acme", "srv-1", "PK", Logon{Logon::Stored{"c"}}, std::nullopt);
        if (c.error) {
            ASSERT_FALSE(token);
            EXPECT_EQ(token.error().what(), c.error);
            continue;
        }
        ASSERT_TRUE(token) << token.error().what();
        EXPECT_EQ(*token, (TerminalToken{"tok", "wss://gw.example.com/ws", "h.p.s", "QUJD", c.sealed}));
    }
}

TEST_F(TerminalTokenTest, RefusalsPassThroughAndUnsafePathsAreNeverRequested) {
    answer(token_path, 409, json{{"code", "EXECUTION_UNSUPPORTED"}, {"minAgentVersion", "2.4.0"}});
    const auto old_agent = issue_terminal_token(client(), "acme", "srv-1", "PK", Logon{Logon::Stored{"c"}}, "ls");
    ASSERT_FALSE(old_agent);
    EXPECT_TRUE(old_agent.error().is<api::connection::ExecutionUnsupported>());

    service().reset();
    const auto spaced = issue_terminal_token(client(), "ac me", "srv-1", "PK", Logon{Logon::Stored{"c"}}, std::nullopt);
    ASSERT_FALSE(spaced);
    EXPECT_EQ(spaced.error().what(), "Workspace inválido: \"ac me\".");
    const auto report = report_auth(client(), "acme", "../x", false);
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().what(), "Conexão inválida: \"../x\".");
    EXPECT_TRUE(service().requests().empty());
}

TEST_F(TerminalTokenTest, ReportSendsTheResultAndReadsAnyCredentialItCan) {
    struct Case {
        const char* name;
        bool rejected;
        int status;
        json answer;
        std::optional<api::CredentialRef> credential;
    };
    const Case cases[] = {
        {"accepted, credential bound",
         false,
         200,
         {{"credential", {{"id", "c9"}, {"username", "root"}}}},
         api::CredentialRef{.id = "c9", .username = "root"}},
        {"rejected, nothing bound", true, 200, json::object(), std::nullopt},
        {"null credential", false, 200, {{"credential", nullptr}}, std::nullopt},
        {"credential without username", false, 200, {{"credential", {{"id", "c9"}}}}, std::nullopt},
        {"empty body", false, 200, "", std::nullopt},
        {"no content", true, 204, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().reset();
        answer(auth_path, c.status, c.answer);
        const auto reported = report_auth(client(), "acme", "srv-1", c.rejected);
        ASSERT_TRUE(reported) << reported.error().what();
        EXPECT_EQ(*reported, c.credential);
        EXPECT_EQ(sent_body().dump(),
                  c.rejected ? R"({"resultCode":"CREDENTIAL_REJECTED"})" : R"({"resultCode":"OK"})");
    }
}

}  // namespace
}  // namespace ombrivale::terminal
