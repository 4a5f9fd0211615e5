#include "api/client.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/connection.h"
#include "api/denied.h"
#include "error/login_required.h"
#include "support/log_capture.h"
#include "support/result_text.h"
#include "support/stand_in_suite.h"

namespace ombrivale::api {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using ombrivale::testing::failure_of;
using ombrivale::testing::is_expired_login;
using ombrivale::testing::LogCapture;
using ombrivale::testing::RecordedRequest;
using ombrivale::testing::StandInSuite;

constexpr const char* context_path = "/api/v1/me/context";
constexpr const char* acme_catalog_path = "/api/v1/workspaces/acme/catalog";
constexpr const char* write_path = "/api/v1/test/write";

Config config_for(const std::string& api_url) {
    return Config::make(api_url, "http://127.0.0.1:9/realms/ombrivale").value();
}

// A JSON body of exactly `size` bytes: a valid catalog answer padded with trailing white space.
std::string empty_catalog_of_size(std::size_t size) {
    std::string body = R"({"items":[]})";
    body.resize(size, ' ');
    return body;
}

class ApiClientTest : public StandInSuite {
protected:
    Client client() const { return Client{config_, "test-token"}; }

    Config config_ = config_for(service().base_url());
};

// ---- requests ----

TEST_F(ApiClientTest, RequestUrlIsTheBaseWithoutTrailingSlashesFollowedByThePath) {
    struct Case {
        const char* name;
        const char* base_suffix;
        const char* path;
    };
    const Case cases[] = {
        {"bare base", "", "/api/v1/me/context"},
        {"one trailing slash", "/", "/api/v1/me/context"},
        {"several trailing slashes", "///", "/api/v1/me/context"},
        {"base with a path", "/gateway", "/gateway/api/v1/me/context"},
        {"base with a path and trailing slashes", "/gateway//", "/gateway/api/v1/me/context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().reset();
        const Config config = config_for(service().base_url() + c.base_suffix);
        (void)Client{config, "test-token"}.context();
        const auto requests = recorded();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[0].query, "");
    }
}

TEST_F(ApiClientTest, TheBearerTokenIsTheOnlyHeaderOfOurOwn) {
    ASSERT_TRUE(client().context());
    ASSERT_TRUE(client().favorite("acme", "erp-app"));
    ASSERT_TRUE(client().unfavorite("acme", "erp-app"));
    answer_once("PUT", write_path, 204, "");
    ASSERT_TRUE(client().send("PUT", write_path, ordered_json{{"a", 1}}).has_value());

    // What the HTTP client itself always sends, plus the body's own description.
    const std::set<std::string> allowed = {"host",          "accept",         "accept-encoding",
                                           "authorization", "content-length", "content-type"};
    const auto requests = recorded();
    ASSERT_EQ(requests.size(), 4u);
    for (const RecordedRequest& request : requests) {
        SCOPED_TRACE(request.method + " " + request.path);
        EXPECT_EQ(request.headers.at("authorization"), "Bearer test-token");
        for (const auto& [name, value] : request.headers) EXPECT_TRUE(allowed.contains(name)) << name << ": " << value;
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(requests[i].headers.contains("content-type")) << i;
    EXPECT_EQ(requests[3].headers.at("content-type"), "application/json; charset=utf-8");
}

TEST_F(ApiClientTest, ATokenTheServiceRefusesIsAnExpiredLogin) {
    EXPECT_TRUE(is_expired_login(Client{config_, "someone-else"}.context()));
    EXPECT_EQ(log_lines(),
              std::vector<std::string>{"INFO ombrivale_core::api: GET /api/v1/me/context 401 Unauthorized"});
}

TEST_F(ApiClientTest, NoAnswerIsTheHttpClientsErrorWithoutALogLine) {
    const Config closed = config_for("http://127.0.0.1:1");
    const Client offline{closed, "test-token"};
    struct Case {
        const char* name;
        std::string failure;
    };
    const Case cases[] = {
        {"context", failure_of(offline.context())},
        {"catalog", failure_of(offline.catalog("acme"))},
        {"icon", failure_of(offline.icon("acme", "win-desk"))},
        {"favorite", failure_of(offline.favorite("acme", "win-desk"))},
        {"unfavorite", failure_of(offline.unfavorite("acme", "win-desk"))},
        {"send", failure_of(offline.send("PUT", write_path, ordered_json::object()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.failure, "<no failure>");
        EXPECT_EQ(c.failure.find("a api"), std::string::npos) << c.failure;
    }
    EXPECT_TRUE(log_lines().empty());
}

// ---- reads: context and catalog ----

TEST_F(ApiClientTest, ContextKeepsTheProvisionedWorkspacesInOrder) {
    const auto context = client().context();
    ASSERT_TRUE(context) << failure_of(context);
    EXPECT_EQ(context->user.name, "Ana Souza");
    EXPECT_EQ(context->user.email, "ana@example.com");
    ASSERT_EQ(context->workspaces.size(), 2u);
    EXPECT_EQ(context->workspaces[0].alias, "acme");
    EXPECT_EQ(context->workspaces[1].alias, "labs");
    EXPECT_EQ(log_lines(), std::vector<std::string>{"INFO ombrivale_core::api: GET /api/v1/me/context 200 OK"});
}

TEST_F(ApiClientTest, ReadStatusesAndUnreadableBodies) {
    const std::string valid_context = R"({"organizations":[]})";
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* status_text;
        const char* failure;  // nullptr: the read succeeds
    };
    const Case cases[] = {
        {"2xx at the top of the range", 299, valid_context, "299 <unknown status code>", nullptr},
        {"forbidden", 403, "", "403 Forbidden", "sem acesso"},
        {"not found", 404, R"({"code":"NOT_FOUND"})", "404 Not Found", "sem acesso"},
        {"server error", 500, "", "500 Internal Server Error",
         "a api respondeu 500 Internal Server Error em /api/v1/me/context"},
        {"redirect", 302, "", "302 Found", "a api respondeu 302 Found em /api/v1/me/context"},
        {"status without a phrase", 599, "", "599 <unknown status code>",
         "a api respondeu 599 <unknown status code> em /api/v1/me/context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::instance().clear();
        answer_once("GET", context_path, c.status, c.body);
        const auto context = client().context();
        if (c.failure) {
            EXPECT_EQ(failure_of(context), c.failure);
        } else {
            EXPECT_TRUE(context) << failure_of(context);
        }
        EXPECT_EQ(log_lines(), std::vector<std::string>{
                                   std::string("INFO ombrivale_core::api: GET /api/v1/me/context ") + c.status_text});
    }

    answer_once("GET", context_path, 404, "");
    EXPECT_TRUE(client().context().error().is<Denied>());
    answer_once("GET", context_path, 401, R"({"code":"OK"})");
    EXPECT_TRUE(is_expired_login(client().context()));
}

TEST_F(ApiClientTest, AnUnreadableBodyIsOneJsonMessageWithItsPosition) {
    for (const std::string body : {"", "{}", R"({"organizations":[]} x)"}) {
        SCOPED_TRACE(body);
        answer_once("GET", context_path, 200, body);
        const auto context = client().context();
        ASSERT_FALSE(context);
        EXPECT_EQ(context.error().messages().size(), 1u);
        EXPECT_TRUE(context.error().what().starts_with("json: ")) << context.error().what();
        EXPECT_NE(context.error().what().find(" at line "), std::string::npos) << context.error().what();
    }
    answer_once("GET", context_path, 200, "");
    EXPECT_EQ(failure_of(client().context()), "json: EOF while parsing a value at line 1 column 0");
}

TEST_F(ApiClientTest, CatalogListsTheAccessesInTheServicesOrder) {
    const auto items = client().catalog("acme");
    ASSERT_TRUE(items) << failure_of(items);
    std::vector<std::string> ids;
    for (const Access& access : *items) ids.push_back(access.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"win-desk", "erp-app", "srv-linux", "ssh-db", "old-desk"}));
    EXPECT_EQ(log_lines(),
              std::vector<std::string>{"INFO ombrivale_core::api: GET /api/v1/workspaces/acme/catalog 200 OK"});

    service().set_fixture({{"catalogs", {{"acme", {{"items", json::array()}, {"total", 0}}}}}});
    const auto empty = client().catalog("acme");
    ASSERT_TRUE(empty) << failure_of(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(ApiClientTest, CatalogFailures) {
    struct Case {
        const char* name;
        int status;  // 0: the stand-in's own answer
        std::string body;
        const char* workspace;
        std::string failure;
    };
    const Case cases[] = {
        {"unknown workspace", 0, "", "acme-1", "Workspace \"acme-1\" não encontrado ou sem acesso."},
        {"forbidden", 403, "", "acme", "Workspace \"acme\" não encontrado ou sem acesso."},
        {"expired login, not the not-found text", 401, "", "acme", LoginRequired::expired().message()},
        {"other status", 503, "", "acme", "a api respondeu 503 Service Unavailable em /api/v1/workspaces/acme/catalog"},
        {"empty body", 200, "", "acme", "json: EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status != 0) answer_once("GET", acme_catalog_path, c.status, c.body);
        const auto items = client().catalog(c.workspace);
        EXPECT_EQ(failure_of(items), c.failure);
        if (!items) {
            EXPECT_FALSE(items.error().is<Denied>());
        }
    }
    EXPECT_TRUE(is_expired_login(Client{config_, "someone-else"}.catalog("acme")));
}

TEST_F(ApiClientTest, InvalidIdentifiersFailBeforeAnyRequest) {
    EXPECT_EQ(failure_of(client().catalog("a b")), "Workspace inválido: \"a b\".");
    EXPECT_EQ(failure_of(client().icon("acme", "../x")), "Conexão inválida: \"../x\".");
    EXPECT_EQ(failure_of(client().favorite("acme", "a/b")), "Conexão inválida: \"a/b\".");
    EXPECT_EQ(failure_of(client().unfavorite("área", "x")), "Workspace inválido: \"área\".");
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(ApiClientTest, ReadBodiesAreCappedAtTenMebibytes) {
    answer_once("GET", acme_catalog_path, 200, empty_catalog_of_size(max_answer_bytes));
    const auto at_cap = client().catalog("acme");
    EXPECT_TRUE(at_cap) << failure_of(at_cap);

    // The cap is the HTTP client's: its own error, not a JSON reading failure.
    answer_once("GET", acme_catalog_path, 200, empty_catalog_of_size(max_answer_bytes + 1));
    const auto over_cap = client().catalog("acme");
    ASSERT_FALSE(over_cap);
    EXPECT_FALSE(over_cap.error().what().starts_with("json: ")) << over_cap.error().what();

    // Compressed answers are capped by what they inflate to.
    service().script(
        {{"path", acme_catalog_path}, {"body", empty_catalog_of_size(max_answer_bytes + 1)}, {"gzip", true}});
    EXPECT_FALSE(client().catalog("acme"));
}

TEST_F(ApiClientTest, GzipAnswersAreInflated) {
    service().script(
        {{"path", acme_catalog_path},
         {"gzip", true},
         {"json",
          {{"items",
            {{{"id", "gz"}, {"name", "Compactado"}, {"type", "app"}, {"online", true}, {"favorite", false}}}}}}});
    const auto items = client().catalog("acme");
    ASSERT_TRUE(items) << failure_of(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].name, "Compactado");
}

// ---- icons ----

TEST_F(ApiClientTest, IconOfTheFixture) {
    const auto icon = client().icon("acme", "win-desk");
    ASSERT_TRUE(icon) << failure_of(icon);
    ASSERT_TRUE(icon->has_value());
    EXPECT_TRUE((*icon)->bytes.starts_with("<svg"));
    EXPECT_EQ((*icon)->content_type, "image/svg+xml");

    const auto missing = client().icon("acme", "srv-linux");
    ASSERT_TRUE(missing) << failure_of(missing);
    EXPECT_FALSE(missing->has_value());

    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "INFO ombrivale_core::api: GET /api/v1/workspaces/acme/connections/win-desk/icon 200 OK",
                  "INFO ombrivale_core::api: GET /api/v1/workspaces/acme/connections/srv-linux/icon 404 Not Found",
              }));
}

TEST_F(ApiClientTest, IconAnswers) {
    const std::string path = "/api/v1/workspaces/acme/connections/win-desk/icon";
    struct Case {
        const char* name;
        json script;
        std::optional<Icon> icon;  // expected when `failure` is empty
        std::string failure;
    };
    const Case cases[] = {
        {"forbidden: no icon", {{"status", 403}}, std::nullopt, ""},
        {"no content", {{"status", 204}}, std::nullopt, "a api respondeu 204 No Content em " + path},
        {"created", {{"status", 201}, {"body", "x"}}, std::nullopt, "a api respondeu 201 Created em " + path},
        {"expired login", {{"status", 401}}, std::nullopt, LoginRequired::expired().message()},
        {"binary bytes without a content type",
         {{"status", 200}, {"bodyBase64", "AP8AiQ=="}},
         Icon{std::string("\x00\xff\x00\x89", 4), "application/octet-stream"},
         ""},
        {"media type kept as sent, parameters dropped",
         {{"status", 200}, {"body", "png"}, {"headers", {{"Content-Type", "Image/PNG ;q=1"}}}},
         Icon{"png", "Image/PNG "},
         ""},
        {"gzip",
         {{"status", 200}, {"body", "<svg/>"}, {"gzip", true}, {"headers", {{"Content-Type", "image/svg+xml"}}}},
         Icon{"<svg/>", "image/svg+xml"},
         ""},
        {"over the cap", {{"status", 200}, {"body", std::string(max_answer_bytes + 1, 'x')}}, std::nullopt, "<any>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json script = c.script;
        script["path"] = path;
        service().script(script);
        const auto icon = client().icon("acme", "win-desk");
        if (c.failure == "<any>") {
            EXPECT_FALSE(icon);
        } else if (!c.failure.empty()) {
            EXPECT_EQ(failure_of(icon), c.failure);
        } else {
            ASSERT_TRUE(icon) << failure_of(icon);
            EXPECT_EQ(*icon, c.icon);
        }
    }
}

// ---- favourites ----

TEST_F(ApiClientTest, FavoriteAndUnfavoriteFlipTheMark) {
    const auto favorite_of = [this](const char* id) {
        const auto items = client().catalog("acme");
        for (const Access& access : items.value())
            if (access.id == id) return access.favorite;
        ADD_FAILURE() << id << " is not in the catalog";
        return false;
    };
    ASSERT_TRUE(client().favorite("acme", "erp-app"));
    EXPECT_TRUE(favorite_of("erp-app"));
    ASSERT_TRUE(client().unfavorite("acme", "erp-app"));
    EXPECT_FALSE(favorite_of("erp-app"));

    const auto requests = recorded();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[0].path, "/api/v1/workspaces/acme/connections/erp-app/favorite");
    EXPECT_EQ(requests[2].path, requests[0].path);

    const std::string line =
        "INFO ombrivale_core::api: /api/v1/workspaces/acme/connections/erp-app/favorite 204 No Content";
    EXPECT_EQ(log_lines()[0], line);
    EXPECT_EQ(log_lines()[2], line);
}

TEST_F(ApiClientTest, FavoriteStatuses) {
    const std::string path = "/api/v1/workspaces/acme/connections/erp-app/favorite";
    struct Case {
        const char* name;
        int status;
        std::string failure;  // empty: success
    };
    const Case cases[] = {
        {"created", 201, ""},
        {"ok with a body that is ignored", 200, ""},
        {"not found", 404, "Conexão não encontrada ou sem acesso."},
        {"forbidden", 403, "Conexão não encontrada ou sem acesso."},
        {"bad request", 400, "a api respondeu 400 Bad Request em " + path},
        {"expired login", 401, LoginRequired::expired().message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_once("POST", path, c.status, "not json at all");
        const auto result = client().favorite("acme", "erp-app");
        EXPECT_EQ(result ? "" : result.error().what(), c.failure);
    }
    answer_once("DELETE", path, 401, "");
    EXPECT_TRUE(is_expired_login(client().unfavorite("acme", "erp-app")));
}

// ---- writes with a JSON body ----

TEST_F(ApiClientTest, SendUsesPutOnlyForExactlyPut) {
    struct Case {
        const char* method;
        const char* sent;
    };
    const Case cases[] = {{"PUT", "PUT"}, {"put", "POST"}, {"PATCH", "POST"}, {"POST", "POST"}, {"DELETE", "POST"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        reset_service_and_log();
        service().script({{"method", c.sent}, {"path", write_path}, {"json", {{"ok", true}}}});
        const auto answer = client().send(c.method, write_path, ordered_json::object());
        ASSERT_TRUE(answer) << failure_of(answer);
        EXPECT_EQ(answer->dump(), R"({"ok":true})");
        EXPECT_EQ(recorded().at(0).method, c.sent);
        EXPECT_EQ(log_lines(), std::vector<std::string>{std::string("INFO ombrivale_core::api::connection: ") +
                                                        c.method + " /api/v1/test/write 200 OK"});
    }
}

TEST_F(ApiClientTest, SendWritesTheBodyInInsertionOrderIndentedByTwo) {
    ordered_json body;
    body["username"] = "ana";
    body["domain"] = "";
    body["options"] = {{"tags", {"a", 1}}, {"store", false}};
    answer_once("PUT", write_path, 204, "");
    ASSERT_TRUE(client().send("PUT", write_path, body).has_value());
    EXPECT_EQ(recorded().at(0).body,
              "{\n"
              "  \"username\": \"ana\",\n"
              "  \"domain\": \"\",\n"
              "  \"options\": {\n"
              "    \"tags\": [\n"
              "      \"a\",\n"
              "      1\n"
              "    ],\n"
              "    \"store\": false\n"
              "  }\n"
              "}");
}

TEST_F(ApiClientTest, SendAnswers) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* value;  // the answer's compact text; nullptr: the call fails with `failure`
        const char* failure;
    };
    const Case cases[] = {
        {"no content", 204, "", "null", nullptr},
        {"empty body", 200, "", "null", nullptr},
        {"not JSON", 200, "<html>ok</html>", "null", nullptr},
        {"a value", 201, R"({"id":"c1","n":[1,2.5,null]})", R"({"id":"c1","n":[1,2.5,null]})", nullptr},
        {"repeated key: last value, first place", 200, R"({"a":1,"b":2,"a":{"c":3}})", R"({"a":{"c":3},"b":2})",
         nullptr},
        {"over the cap", 200, std::string(max_answer_bytes + 1, ' '), "null", nullptr},
        {"refused with a code", 409, R"({"code":"CREDENTIAL_INVALID","message":"bad"})", nullptr,
         "a api recusou o pedido (409, CREDENTIAL_INVALID)"},
        {"empty code", 409, R"({"code":""})", nullptr, "a api recusou o pedido (409, )"},
        {"HTML error page", 500, "<html>boom</html>", nullptr, "a api recusou o pedido (500, sem código)"},
        {"code that is not text", 400, R"({"code":5})", nullptr, "a api recusou o pedido (400, sem código)"},
        {"redirect", 302, "", nullptr, "a api recusou o pedido (302, sem código)"},
        {"forbidden", 403, R"({"code":"FORBIDDEN"})", nullptr, "a api recusou o pedido (403, FORBIDDEN)"},
        {"old agent with its minimum", 422, R"({"code":"EXECUTION_UNSUPPORTED","minAgentVersion":"2.3.0"})", nullptr,
         "O agente do device não aceita execução: atualize o agente para ≥ 2.3.0."},
        {"old agent without a minimum", 422, R"({"code":"EXECUTION_UNSUPPORTED"})", nullptr,
         "O agente do device não aceita execução: atualize o agente (a plataforma ainda não informou a versão "
         "mínima)."},
        {"old agent with a numeric minimum", 422, R"({"code":"EXECUTION_UNSUPPORTED","minAgentVersion":2})", nullptr,
         "O agente do device não aceita execução: atualize o agente (a plataforma ainda não informou a versão "
         "mínima)."},
        {"code in lower case is ordinary", 422, R"({"code":"execution_unsupported"})", nullptr,
         "a api recusou o pedido (422, execution_unsupported)"},
        // The service's texts must not forge a line of ours on the terminal.
        {"a code with a line break", 400, R"({"code":"X\r\nSua sessão expirou. Rode \u202e"})", nullptr,
         "a api recusou o pedido (400, X\\r\\nSua sessão expirou. Rode \\u202e)"},
        {"a minimum with a line break", 422, R"({"code":"EXECUTION_UNSUPPORTED","minAgentVersion":"2.3.0.\nSua"})",
         nullptr, "O agente do device não aceita execução: atualize o agente para ≥ 2.3.0.\\nSua."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_once("POST", write_path, c.status, c.body);
        const auto answer = client().send("POST", write_path, ordered_json::object());
        if (c.value) {
            ASSERT_TRUE(answer) << failure_of(answer);
            EXPECT_EQ(answer->dump(), c.value);
        } else {
            EXPECT_EQ(failure_of(answer), c.failure);
        }
    }
}

TEST_F(ApiClientTest, SendErrorKindsCarryTheirFields) {
    answer_once("PUT", write_path, 409, R"({"code":"CREDENTIAL_INVALID"})");
    const auto refused = client().send("PUT", write_path, ordered_json::object());
    ASSERT_FALSE(refused);
    const auto* api_error = refused.error().find<connection::ApiError>();
    ASSERT_NE(api_error, nullptr);
    EXPECT_EQ(api_error->status(), 409);
    EXPECT_EQ(api_error->code(), "CREDENTIAL_INVALID");

    answer_once("PUT", write_path, 422, R"({"code":"EXECUTION_UNSUPPORTED","minAgentVersion":""})");
    const auto old_agent = client().send("PUT", write_path, ordered_json::object());
    ASSERT_FALSE(old_agent);
    const auto* unsupported = old_agent.error().find<connection::ExecutionUnsupported>();
    ASSERT_NE(unsupported, nullptr);
    EXPECT_EQ(unsupported->min_agent_version(), std::optional<std::string>(""));

    answer_once("PUT", write_path, 401, R"({"code":"CREDENTIAL_INVALID"})");
    EXPECT_TRUE(is_expired_login(client().send("PUT", write_path, ordered_json::object())));
}

TEST_F(ApiClientTest, SendAnswersNestedTooDeepAreUnreadable) {
    const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    struct Case {
        const char* name;
        std::size_t levels;
        bool readable;
    };
    const Case cases[] = {
        {"at the limit", 127, true},
        {"one level more", 128, false},
        {"hostile depth", 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer_once("POST", write_path, 200, nested(c.levels));
        const auto answer = client().send("POST", write_path, ordered_json::object());
        ASSERT_TRUE(answer) << failure_of(answer);
        EXPECT_EQ(answer->is_array(), c.readable);
    }
}

TEST_F(ApiClientTest, SendReadsAnswersWithManyKeysInLinearTime) {
    // ordered_json's own insert searches the keys linearly: this body would take minutes through it.
    constexpr int keys = 300000;
    std::string body = "{";
    for (int i = 0; i < keys; ++i) body += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    body += "}";
    answer_once("POST", write_path, 200, body);
    const auto answer = client().send("POST", write_path, ordered_json::object());
    ASSERT_TRUE(answer) << failure_of(answer);
    EXPECT_EQ(answer->size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(answer->begin().key(), "k0");
}

}  // namespace
}  // namespace ombrivale::api
