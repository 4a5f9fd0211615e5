#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "api/connection.h"
#include "api/credential/records_json.h"
#include "error/login_required.h"
#include "json/document.h"
#include "support/result_text.h"
#include "support/stand_in_suite.h"

namespace ombrivale::api::credential {
namespace {

using nlohmann::ordered_json;
using ombrivale::testing::failure_of;
using ombrivale::testing::is_expired_login;
using ombrivale::testing::StandInSuite;

// A saving call's answer as `Client::send` hands it on: parsed, a repeated key keeping its last value.
Result<SavedCredential> saved_from_text(const std::string& text) {
    return read_saved_credential(ordered_json::parse(text));
}

SecretString secret_of(std::string_view text) { return SecretString(text); }

// ---- records ----

TEST(CredentialRecordsTest, ListReadsObjectsAndArraysWithTheirDefaults) {
    const auto list = read_credential_list_body(
        R"({"total":2,"items":[)"
        R"({"id":"c1","username":"ana","kind":"password","createdAt":"t1","updatedAt":"t2","x":{"y":[]}},)"
        R"({"id":"c2","username":"ops","domain":"D","kind":{"key":null},"origin":"generated","publicKey":"pk",)"
        R"("fingerprint":"fp","createdAt":"t3","updatedAt":"t4","lastUsedAt":"t5"},)"
        R"({"id":"c3","username":"u","kind":"key","origin":null,"publicKey":null,"fingerprint":null,)"
        R"("createdAt":"t","updatedAt":"t","lastUsedAt":null},)"
        R"(["c4","bob","","password",null,null,null,"t6","t7"],)"
        R"({"id":"","username":"","kind":"key","origin":{"imported":null},"createdAt":"","updatedAt":""},)"
        R"({"id":"c1","username":"ana","kind":"password","createdAt":"t1","updatedAt":"t2"}]})");
    ASSERT_TRUE(list) << list.error().what();
    const std::vector<StoredCredential> expected = {
        {"c1", "ana", "", CredentialKind::Password, std::nullopt, std::nullopt, std::nullopt, "t1", "t2", std::nullopt},
        {"c2", "ops", "D", CredentialKind::Key, CredentialOrigin::Generated, "pk", "fp", "t3", "t4", "t5"},
        {"c3", "u", "", CredentialKind::Key, std::nullopt, std::nullopt, std::nullopt, "t", "t", std::nullopt},
        {"c4", "bob", "", CredentialKind::Password, std::nullopt, std::nullopt, std::nullopt, "t6", "t7", std::nullopt},
        {"", "", "", CredentialKind::Key, CredentialOrigin::Imported, std::nullopt, std::nullopt, "", "", std::nullopt},
        {"c1", "ana", "", CredentialKind::Password, std::nullopt, std::nullopt, std::nullopt, "t1", "t2", std::nullopt},
    };
    EXPECT_EQ(*list, expected);
    EXPECT_EQ(read_credential_list_body(R"({"items":[],"next":null})"), std::vector<StoredCredential>{});
}

TEST(CredentialRecordsTest, ListFailuresFailTheWholeAnswer) {
    // A list whose second credential is `credential`, after a good one.
    const auto list_with = [](const std::string& credential) {
        return R"({"items":[{"id":"ok","username":"u","kind":"key","createdAt":"t","updatedAt":"t"},)" + credential +
               "]}";
    };
    const std::string good = R"("id":"c","username":"u","createdAt":"t","updatedAt":"t")";
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // without the position
    };
    const Case cases[] = {
        {"no items", R"({"list":[]})", "missing field `items`"},
        {"items null", R"({"items":null})", "invalid type: null, expected a sequence"},
        {"items an object", R"({"items":{}})", "invalid type: map, expected a sequence"},
        {"no id", list_with(R"({"username":"u","kind":"key","createdAt":"t","updatedAt":"t"})"), "missing field `id`"},
        {"username and updatedAt missing: the first in table order",
         list_with(R"({"id":"c","kind":"key","createdAt":"t"})"), "missing field `username`"},
        {"no kind", list_with("{" + good + "}"), "missing field `kind`"},
        {"no createdAt", list_with(R"({"id":"c","username":"u","kind":"key","updatedAt":"t"})"),
         "missing field `createdAt`"},
        {"no updatedAt", list_with(R"({"id":"c","username":"u","kind":"key","createdAt":"t"})"),
         "missing field `updatedAt`"},
        {"kind twice", list_with("{" + good + R"(,"kind":"key","kind":"key"})"), "duplicate field `kind`"},
        {"id twice", list_with(R"({"id":"a","id":"b"})"), "duplicate field `id`"},
        {"kind in capitals", list_with("{" + good + R"(,"kind":"Password"})"),
         "unknown variant `Password`, expected `password` or `key`"},
        {"kind ssh", list_with("{" + good + R"(,"kind":"ssh"})"),
         "unknown variant `ssh`, expected `password` or `key`"},
        {"kind null", list_with("{" + good + R"(,"kind":null})"), "expected value"},
        {"kind a number", list_with("{" + good + R"(,"kind":1})"), "expected value"},
        {"kind a boolean", list_with("{" + good + R"(,"kind":true})"), "expected value"},
        {"kind an array", list_with("{" + good + R"(,"kind":["key"]})"), "expected value"},
        {"kind an empty object", list_with("{" + good + R"(,"kind":{}})"), "expected value"},
        {"kind an object of two keys", list_with("{" + good + R"(,"kind":{"key":null,"password":null}})"),
         "expected value"},
        {"kind an object whose value is not null", list_with("{" + good + R"(,"kind":{"key":1}})"),
         "invalid type: integer `1`, expected unit"},
        {"origin uploaded", list_with("{" + good + R"(,"kind":"key","origin":"uploaded"})"),
         "unknown variant `uploaded`, expected `imported` or `generated`"},
        {"domain null", list_with("{" + good + R"(,"kind":"key","domain":null})"),
         "invalid type: null, expected a string"},
        {"id a number", list_with(R"({"id":7,"username":"u","kind":"key","createdAt":"t","updatedAt":"t"})"),
         "invalid type: integer `7`, expected a string"},
        {"updatedAt false", list_with(R"({"id":"c","username":"u","kind":"key","createdAt":"t","updatedAt":false})"),
         "invalid type: boolean `false`, expected a string"},
        {"array of an id and a user name", list_with(R"(["c","u"])"),
         "invalid length 3, expected struct StoredCredential with 10 elements"},
        {"array that ends after the kind", list_with(R"(["c","u","","key"])"),
         "invalid length 7, expected struct StoredCredential with 10 elements"},
        {"array of eleven", list_with(R"(["c","u","","key",null,null,null,"t","t",null,1])"), "trailing characters"},
        {"a credential that is a text", list_with(R"("c")"),
         "invalid type: string \"c\", expected struct StoredCredential"},
        {"items as a short array", R"([])", "invalid length 0, expected struct Items with 1 element"},
        {"text after the body", R"({"items":[]} {})", "trailing characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string failure = failure_of(read_credential_list_body(c.text));
        EXPECT_TRUE(failure.starts_with(std::string(c.message) + " at line 1 column ")) << failure;
    }
    // The position is where reading stopped: just after the refused value.
    EXPECT_EQ(failure_of(read_credential_list_body(R"({"items":[["c","u","","ssh"]]})")),
              "unknown variant `ssh`, expected `password` or `key` at line 1 column 27");
    EXPECT_EQ(failure_of(read_credential_list_body("{\n\"items\":[{}]}")), "missing field `id` at line 2 column 11");
}

TEST(CredentialRecordsTest, SavedCredentialFromTheAnswerValue) {
    const SavedCredential generated{"c9", "deploy", "", CredentialKind::Key, CredentialOrigin::Generated, "pk", "fp"};
    const std::string generate_answer =
        R"({"id":"c9","username":"deploy","kind":"key","origin":"generated","publicKey":"pk","fingerprint":"fp")";
    EXPECT_EQ(saved_from_text(generate_answer + "}"), generated);
    EXPECT_EQ(saved_from_text(generate_answer + R"(,"createdAt":"t","extra":[{}]})"), generated);
    EXPECT_EQ(saved_from_text(R"(["c9","deploy","","key","generated","pk","fp"])"), generated);
    EXPECT_EQ(saved_from_text(R"({"id":"c1","username":"a","username":"b","kind":{"password":null},"origin":null})"),
              (SavedCredential{"c1", "b", "", CredentialKind::Password, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(saved_from_text(R"(["c1","a"," ","password"])"),
              (SavedCredential{"c1", "a", " ", CredentialKind::Password, std::nullopt, std::nullopt, std::nullopt}));
}

TEST(CredentialRecordsTest, SavedCredentialFailuresFromTheAnswerValueAreBare) {
    const std::string head = R"("id":"c","username":"u")";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no content", "null", "invalid type: null, expected struct SavedCredential"},
        {"a text", R"("ok")", "invalid type: string \"ok\", expected struct SavedCredential"},
        {"a number", "2.5", "invalid type: floating point `2.5`, expected struct SavedCredential"},
        {"no id", R"({"username":"u","kind":"key"})", "missing field `id`"},
        {"no kind", "{" + head + "}", "missing field `kind`"},
        {"kind null", "{" + head + R"(,"kind":null})", "invalid type: null, expected string or map"},
        {"kind a number", "{" + head + R"(,"kind":-3})", "invalid type: integer `-3`, expected string or map"},
        {"kind a boolean", "{" + head + R"(,"kind":true})", "invalid type: boolean `true`, expected string or map"},
        {"kind an array", "{" + head + R"(,"kind":["key"]})", "invalid type: sequence, expected string or map"},
        {"kind an empty object", "{" + head + R"(,"kind":{}})", "invalid value: map, expected map with a single key"},
        {"kind an object of two keys", "{" + head + R"(,"kind":{"key":null,"password":null}})",
         "invalid value: map, expected map with a single key"},
        {"kind an object of an unknown key", "{" + head + R"(,"kind":{"ssh":null}})",
         "unknown variant `ssh`, expected `password` or `key`"},
        {"kind an object whose value is not null", "{" + head + R"(,"kind":{"key":"x"}})",
         "invalid type: string \"x\", expected unit"},
        {"kind in capitals", "{" + head + R"(,"kind":"Key"})", "unknown variant `Key`, expected `password` or `key`"},
        {"origin uploaded", "{" + head + R"(,"kind":"key","origin":"uploaded"})",
         "unknown variant `uploaded`, expected `imported` or `generated`"},
        {"origin a number", "{" + head + R"(,"kind":"key","origin":1})",
         "invalid type: integer `1`, expected string or map"},
        {"domain null", "{" + head + R"(,"kind":"key","domain":null})", "invalid type: null, expected a string"},
        {"publicKey a number", "{" + head + R"(,"kind":"key","publicKey":5})",
         "invalid type: integer `5`, expected a string"},
        {"short array", R"(["c","u"])", "invalid length 3, expected struct SavedCredential with 7 elements"},
        {"array of eight", R"(["c","u","","key",null,null,null,"t"])",
         "invalid length 8, expected fewer elements in array"},
        {"array of eight with a bad element: the element first", R"(["c",1,"","key",null,null,null,"t"])",
         "invalid type: integer `1`, expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(saved_from_text(c.text)), c.message);
    }
}

// The same answer text read as text and as a parsed value: the forms where the two readers part.
TEST(CredentialRecordsTest, SavedCredentialTextAndValueReadersDifferOnlyWhereTheyMust) {
    struct Case {
        const char* name;
        const char* text;
        const char* from_text;  // without its position
        const char* from_value;
    };
    const Case cases[] = {
        {"kind null", R"({"id":"c","username":"u","kind":null})", "expected value",
         "invalid type: null, expected string or map"},
        {"kind an empty object", R"({"id":"c","username":"u","kind":{}})", "expected value",
         "invalid value: map, expected map with a single key"},
        {"array too long", R"(["c","u","","key",null,null,null,null])", "trailing characters",
         "invalid length 8, expected fewer elements in array"},
        {"repeated key", R"({"id":"c","id":"d","username":"u","kind":"key"})", "duplicate field `id`", nullptr},
        {"missing kind", R"({"id":"c","username":"u"})", "missing field `kind`", "missing field `kind`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text_failure = failure_of(json::read_document<SavedCredential>(c.text));
        EXPECT_TRUE(text_failure.starts_with(std::string(c.from_text) + " at line 1 column ")) << text_failure;
        EXPECT_EQ(failure_of(saved_from_text(c.text)), c.from_value ? c.from_value : "<no failure>");
    }
}

TEST(CredentialRecordsTest, KindTexts) {
    EXPECT_EQ(json_text(CredentialKind::Password), "password");
    EXPECT_EQ(json_text(CredentialKind::Key), "key");
}

// ---- calls against the stand-in service ----

constexpr const char* acme_credentials = "/api/v1/workspaces/acme/credentials";

// The refusal's status and code, or nothing when the call did not fail with an `ApiError`.
template <class T>
std::optional<std::pair<int, std::string>> api_error_of(const Result<T>& result) {
    if (result) return std::nullopt;
    const auto* refusal = result.error().template find<connection::ApiError>();
    if (!refusal) return std::nullopt;
    return std::pair<int, std::string>(refusal->status(), refusal->code());
}

std::vector<std::string> ids_of(const std::vector<StoredCredential>& credentials) {
    std::vector<std::string> ids;
    for (const StoredCredential& credential : credentials) ids.push_back(credential.id);
    return ids;
}

class CredentialCallsTest : public StandInSuite {
protected:
    Client client() const { return Client{config_, "test-token"}; }

    Config config_ = Config::make(service().base_url(), "http://127.0.0.1:9/realms/ombrivale").value();
};

TEST_F(CredentialCallsTest, ListCredentialsOfTheFixture) {
    const auto acme = client().list_credentials("acme");
    ASSERT_TRUE(acme) << failure_of(acme);
    ASSERT_TRUE(acme->has_value());
    EXPECT_EQ(ids_of(**acme), (std::vector<std::string>{"cred-1", "cred-2", "cred-3"}));
    const StoredCredential& password = (**acme)[0];
    EXPECT_EQ(password.username, "ana");
    EXPECT_EQ(password.domain, "ACME");
    EXPECT_EQ(password.kind, CredentialKind::Password);
    EXPECT_EQ(password.last_used_at, std::optional<std::string>("2024-05-10T09:15:00Z"));
    EXPECT_EQ((**acme)[1].origin, CredentialOrigin::Generated);
    EXPECT_EQ((**acme)[1].last_used_at, std::nullopt);
    EXPECT_EQ((**acme)[2].username, "joão");

    const auto labs = client().list_credentials("labs");
    ASSERT_TRUE(labs) << failure_of(labs);
    EXPECT_EQ(*labs, std::optional<std::vector<StoredCredential>>(std::vector<StoredCredential>{}));

    const auto requests = recorded();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, acme_credentials);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "INFO ombrivale_core::api::credential: GET /api/v1/workspaces/acme/credentials 200 OK",
                               "INFO ombrivale_core::api::credential: GET /api/v1/workspaces/labs/credentials 200 OK",
                           }));
}

TEST_F(CredentialCallsTest, NotConfiguredIsAnAbsentList) {
    service().set_fixture({{"credentialsNotConfigured", {"acme"}}});
    const auto list = client().list_credentials("acme");
    ASSERT_TRUE(list) << failure_of(list);
    EXPECT_FALSE(list->has_value());
    EXPECT_EQ(log_lines(), std::vector<std::string>{"INFO ombrivale_core::api::credential: GET "
                                                    "/api/v1/workspaces/acme/credentials 503 Service Unavailable"});

    // The other workspaces keep theirs.
    const auto labs = client().list_credentials("labs");
    ASSERT_TRUE(labs) << failure_of(labs);
    EXPECT_TRUE(labs->has_value());
}

TEST_F(CredentialCallsTest, ListFailures) {
    const std::string path = acme_credentials;
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string failure;
    };
    const Case cases[] = {
        {"503 without a body", 503, "", "a api respondeu 503 Service Unavailable em " + path},
        {"503 with another code", 503, R"({"code":"MAINTENANCE"})",
         "a api respondeu 503 Service Unavailable em " + path},
        {"503 whose code is not exactly it", 503, R"({"code":"credentials_not_configured"})",
         "a api respondeu 503 Service Unavailable em " + path},
        {"503 with the code not as a text", 503, R"({"code":["CREDENTIALS_NOT_CONFIGURED"]})",
         "a api respondeu 503 Service Unavailable em " + path},
        {"not found: no access-denied kind here", 404, R"({"code":"NOT_FOUND"})",
         "a api respondeu 404 Not Found em " + path},
        {"forbidden", 403, "", "a api respondeu 403 Forbidden em " + path},
        {"the code on another status", 500, R"({"code":"CREDENTIALS_NOT_CONFIGURED"})",
         "a api respondeu 500 Internal Server Error em " + path},
        {"redirect", 302, "", "a api respondeu 302 Found em " + path},
        {"no content is no list", 204, "", "json: EOF while parsing a value at line 1 column 0"},
        {"unreadable list", 200, R"({"items":[{"id":"c","username":"u","kind":null}]})",
         "json: expected value at line 1 column 43"},
        {"expired login", 401, R"({"code":"CREDENTIALS_NOT_CONFIGURED"})", LoginRequired::expired().message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_once("GET", path, c.status, c.body);
        const auto list = client().list_credentials("acme");
        EXPECT_EQ(failure_of(list), c.failure);
        if (!list) {
            EXPECT_EQ(list.error().messages().size(), 1u);
            EXPECT_FALSE(list.error().is<connection::ApiError>());
        }
    }
    answer_once("GET", path, 401, "");
    EXPECT_TRUE(is_expired_login(client().list_credentials("acme")));
}

TEST_F(CredentialCallsTest, RemoveCredential) {
    ASSERT_TRUE(client().remove_credential("acme", "cred-2"));
    const auto list = client().list_credentials("acme");
    ASSERT_TRUE(list && list->has_value()) << failure_of(list);
    EXPECT_EQ(ids_of(**list), (std::vector<std::string>{"cred-1", "cred-3"}));

    const auto requests = recorded();
    EXPECT_EQ(requests.at(0).method, "DELETE");
    EXPECT_EQ(requests.at(0).path, "/api/v1/workspaces/acme/credentials/cred-2");
    EXPECT_EQ(requests.at(0).body, "");
    EXPECT_EQ(log_lines().at(0),
              "INFO ombrivale_core::api::credential: DELETE /api/v1/workspaces/acme/credentials/cred-2 204 No Content");

    // The stand-in's own refusal of an id it does not know.
    EXPECT_EQ(api_error_of(client().remove_credential("acme", "cred-2")),
              std::make_pair(404, std::string("CREDENTIAL_NOT_FOUND")));
}

TEST_F(CredentialCallsTest, RemoveStatuses) {
    const std::string path = "/api/v1/workspaces/acme/credentials/cred-1";
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<std::pair<int, std::string>> refusal;  // absent: success
    };
    const Case cases[] = {
        {"ok with a body that is not read", 200, "not json", std::nullopt},
        {"not found", 404, R"({"code":"CREDENTIAL_NOT_FOUND","message":"x"})",
         std::pair(404, std::string("CREDENTIAL_NOT_FOUND"))},
        {"HTML error page", 500, "<html>boom</html>", std::pair(500, std::string("sem código"))},
        {"code that is not text", 400, R"({"code":1})", std::pair(400, std::string("sem código"))},
        {"empty code", 409, R"({"code":""})", std::pair(409, std::string(""))},
        {"repeated code: the last", 409, R"({"code":"A","code":"B"})", std::pair(409, std::string("B"))},
        {"old agent's code is no special kind here", 400, R"({"code":"EXECUTION_UNSUPPORTED","minAgentVersion":"2"})",
         std::pair(400, std::string("EXECUTION_UNSUPPORTED"))},
        {"not configured is a plain refusal here", 503, R"({"code":"CREDENTIALS_NOT_CONFIGURED"})",
         std::pair(503, std::string("CREDENTIALS_NOT_CONFIGURED"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_once("DELETE", path, c.status, c.body);
        const auto removed = client().remove_credential("acme", "cred-1");
        if (!c.refusal) {
            EXPECT_TRUE(removed) << failure_of(removed);
            continue;
        }
        EXPECT_EQ(api_error_of(removed), c.refusal) << failure_of(removed);
        EXPECT_FALSE(removed.error().is<connection::ExecutionUnsupported>());
        EXPECT_EQ(failure_of(removed),
                  "a api recusou o pedido (" + std::to_string(c.refusal->first) + ", " + c.refusal->second + ")");
    }
    answer_once("DELETE", path, 401, R"({"code":"CREDENTIAL_NOT_FOUND"})");
    EXPECT_TRUE(is_expired_login(client().remove_credential("acme", "cred-1")));
}

TEST_F(CredentialCallsTest, SavingCallsSendTheirBodiesInKeyOrder) {
    const SecretString private_key =
        secret_of("-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----\n");
    const auto imported = client().import_credential_key("acme", "joana", private_key, secret_of(""));
    ASSERT_TRUE(imported) << failure_of(imported);
    EXPECT_EQ(imported->username, "joana");
    EXPECT_EQ(imported->kind, CredentialKind::Key);
    EXPECT_EQ(imported->origin, CredentialOrigin::Imported);
    EXPECT_TRUE(imported->public_key.has_value());
    EXPECT_TRUE(imported->fingerprint.has_value());

    const auto changed = client().change_credential_password("acme", "ana", "", secret_of("s3nh@"));
    ASSERT_TRUE(changed) << failure_of(changed);
    EXPECT_EQ(changed->kind, CredentialKind::Password);
    EXPECT_EQ(changed->domain, "");

    const auto generated = client().generate_credential("labs", "deploy");
    ASSERT_TRUE(generated) << failure_of(generated);
    EXPECT_EQ(generated->origin, CredentialOrigin::Generated);
    EXPECT_TRUE(generated->public_key.has_value());

    const auto requests = recorded();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, acme_credentials);
    EXPECT_EQ(requests[0].body,
              "{\n"
              "  \"username\": \"joana\",\n"
              "  \"domain\": \"\",\n"
              "  \"kind\": \"key\",\n"
              "  \"privateKey\": \"-----BEGIN OPENSSH PRIVATE KEY-----\\nabc\\n-----END OPENSSH PRIVATE "
              "KEY-----\\n\",\n"
              "  \"passphrase\": \"\"\n"
              "}");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].path, acme_credentials);
    EXPECT_EQ(requests[1].body, "{\n  \"username\": \"ana\",\n  \"domain\": \"\",\n  \"password\": \"s3nh@\"\n}");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].path, "/api/v1/workspaces/labs/credentials/generate");
    EXPECT_EQ(requests[2].body, "{\n  \"username\": \"deploy\"\n}");

    // `send` writes the lines, and no secret reaches them.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "INFO ombrivale_core::api::connection: PUT /api/v1/workspaces/acme/credentials 200 OK",
                               "INFO ombrivale_core::api::connection: PUT /api/v1/workspaces/acme/credentials 200 OK",
                               "INFO ombrivale_core::api::connection: POST "
                               "/api/v1/workspaces/labs/credentials/generate 201 Created",
                           }));

    // The new password credential is listed; a second change replaces it rather than adding one.
    ASSERT_TRUE(client().change_credential_password("acme", "ana", "", secret_of("outra")));
    const auto list = client().list_credentials("acme");
    ASSERT_TRUE(list && list->has_value()) << failure_of(list);
    EXPECT_EQ(ids_of(**list), (std::vector<std::string>{"cred-1", "cred-2", "cred-3", imported->id, changed->id}));
}

TEST_F(CredentialCallsTest, ImportSendsTheCallersPassphraseAndNeverADomain) {
    const auto imported = client().import_credential_key("acme", "ops",
                                                         secret_of("-----BEGIN ENCRYPTED PRIVATE KEY-----"),
                                                         secret_of("frase secreta"));
    ASSERT_TRUE(imported) << failure_of(imported);
    const auto sent = nlohmann::json::parse(recorded().at(0).body);
    EXPECT_EQ(sent, (nlohmann::json{{"username", "ops"},
                                    {"domain", ""},
                                    {"kind", "key"},
                                    {"privateKey", "-----BEGIN ENCRYPTED PRIVATE KEY-----"},
                                    {"passphrase", "frase secreta"}}));

    // The stand-in refuses an encrypted key without its passphrase, as the service does.
    const auto locked = client().import_credential_key("acme", "ops",
                                                       secret_of("-----BEGIN ENCRYPTED PRIVATE KEY-----"),
                                                       SecretString());
    EXPECT_EQ(api_error_of(locked), std::make_pair(422, std::string("CREDENTIAL_INVALID")));
}

TEST_F(CredentialCallsTest, SavingCallAnswers) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string failure;
    };
    const Case cases[] = {
        {"created without a kind", 201, R"({"id":"c","username":"u"})", "missing field `kind`"},
        {"no content", 204, "", "invalid type: null, expected struct SavedCredential"},
        {"ok but not JSON", 200, "<html>ok</html>", "invalid type: null, expected struct SavedCredential"},
        {"kind null", 200, R"({"id":"c","username":"u","kind":null})", "invalid type: null, expected string or map"},
        {"refused", 409, R"({"code":"CREDENTIAL_INVALID","message":"bad key"})",
         "a api recusou o pedido (409, CREDENTIAL_INVALID)"},
        {"refused without a code", 400, "", "a api recusou o pedido (400, sem código)"},
        {"not configured", 503, R"({"code":"CREDENTIALS_NOT_CONFIGURED"})",
         "a api recusou o pedido (503, CREDENTIALS_NOT_CONFIGURED)"},
        {"expired login", 401, "", LoginRequired::expired().message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_once("POST", "/api/v1/workspaces/acme/credentials/generate", c.status, c.body);
        const auto generated = client().generate_credential("acme", "u");
        EXPECT_EQ(failure_of(generated), c.failure);
        answer_once("PUT", acme_credentials, c.status, c.body);
        const auto changed = client().change_credential_password("acme", "u", "D", secret_of("p"));
        EXPECT_EQ(failure_of(changed), c.failure);
        if (!changed) {
            EXPECT_EQ(changed.error().messages().size(), 1u);
        }
    }

    service().set_fixture({{"credentialsNotConfigured", {"acme"}}});
    EXPECT_EQ(api_error_of(client().import_credential_key("acme", "u", secret_of("k"), SecretString())),
              std::make_pair(503, std::string("CREDENTIALS_NOT_CONFIGURED")));
    answer_once("PUT", acme_credentials, 401, "");
    EXPECT_TRUE(is_expired_login(client().import_credential_key("acme", "u", secret_of("k"), SecretString())));
}

TEST_F(CredentialCallsTest, SetConnectionCredentialBindsIt) {
    ASSERT_TRUE(client().set_connection_credential("acme", "erp-app", "cred-2"));
    const auto catalog = client().catalog("acme");
    ASSERT_TRUE(catalog) << failure_of(catalog);
    EXPECT_EQ((*catalog)[1].credential, (CredentialRef{.id = "cred-2", .username = "deploy"}));

    ASSERT_TRUE(client().set_connection_credential("acme", "erp-app", ""));
    const auto requests = recorded();
    EXPECT_EQ(requests.at(0).method, "PUT");
    EXPECT_EQ(requests.at(0).path, "/api/v1/workspaces/acme/connections/erp-app/credential");
    EXPECT_EQ(requests.at(0).body, "{\n  \"credentialId\": \"cred-2\"\n}");
    EXPECT_EQ(requests.at(2).body, "{\n  \"credentialId\": \"\"\n}");
    EXPECT_EQ(log_lines().at(0),
              "INFO ombrivale_core::api::connection: PUT "
              "/api/v1/workspaces/acme/connections/erp-app/credential 204 No Content");

    // The answer's body is dropped, whatever it holds; refusals are `send`'s.
    answer_once("PUT", "/api/v1/workspaces/acme/connections/erp-app/credential", 200, R"({"unexpected":true})");
    EXPECT_TRUE(client().set_connection_credential("acme", "erp-app", "cred-1"));
    EXPECT_EQ(api_error_of(client().set_connection_credential("acme", "erp-app", "no-such")),
              std::make_pair(404, std::string("CREDENTIAL_NOT_FOUND")));
    answer_once("PUT", "/api/v1/workspaces/acme/connections/erp-app/credential", 422,
                R"({"code":"EXECUTION_UNSUPPORTED","minAgentVersion":"2.3.0"})");
    EXPECT_TRUE(
        client().set_connection_credential("acme", "erp-app", "cred-1").error().is<connection::ExecutionUnsupported>());
}

TEST_F(CredentialCallsTest, InvalidIdentifiersFailBeforeAnyRequest) {
    const Client calls = client();
    const SecretString secret = secret_of("segredo");
    struct Case {
        const char* name;
        std::string failure;
        const char* expected;
    };
    const Case cases[] = {
        {"list, blank", failure_of(calls.list_credentials("a b")), "Workspace inválido: \"a b\"."},
        {"remove, slash in the id", failure_of(calls.remove_credential("acme", "cred/1")),
         "Credencial inválida: \"cred/1\"."},
        {"remove, both bad: the workspace", failure_of(calls.remove_credential("", "a/b")),
         "Workspace inválido: \"\"."},
        {"remove, empty id", failure_of(calls.remove_credential("acme", "")), "Credencial inválida: \"\"."},
        {"generate, slash", failure_of(calls.generate_credential("a/b", "u")), "Workspace inválido: \"a/b\"."},
        {"import, empty", failure_of(calls.import_credential_key("", "u", secret, secret)),
         "Workspace inválido: \"\"."},
        {"change, non-ASCII", failure_of(calls.change_credential_password("área", "u", "", secret)),
         "Workspace inválido: \"área\"."},
        {"bind, bad connection", failure_of(calls.set_connection_credential("acme", "x.y", "cred-1")),
         "Conexão inválida: \"x.y\"."},
        {"bind, bad workspace", failure_of(calls.set_connection_credential("a%20", "erp-app", "cred-1")),
         "Workspace inválido: \"a%20\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure, c.expected);
    }
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(CredentialCallsTest, NoAnswerIsTheHttpClientsErrorWithoutALogLine) {
    const Config closed = Config::make("http://127.0.0.1:1", "http://127.0.0.1:9/realms/ombrivale").value();
    const Client offline{closed, "test-token"};
    const SecretString secret = secret_of("segredo");
    const std::string failures[] = {
        failure_of(offline.list_credentials("acme")),
        failure_of(offline.remove_credential("acme", "cred-1")),
        failure_of(offline.generate_credential("acme", "u")),
        failure_of(offline.import_credential_key("acme", "u", secret, secret)),
        failure_of(offline.change_credential_password("acme", "u", "", secret)),
        failure_of(offline.set_connection_credential("acme", "erp-app", "cred-1")),
    };
    for (const std::string& failure : failures) {
        EXPECT_NE(failure, "<no failure>");
        EXPECT_EQ(failure.find("a api"), std::string::npos) << failure;
    }
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace
}  // namespace ombrivale::api::credential
