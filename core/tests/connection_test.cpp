#include "api/connection.h"

#include <gtest/gtest.h>

#include "api/credential/not_configured.h"
#include "api/denied.h"
#include "api/secret_body.h"

namespace ombrivale::api::connection {
namespace {

TEST(SegmentTest, AcceptsOnlyAsciiLettersDigitsDashAndUnderscore) {
    struct Case {
        const char* name;
        std::string_view value;
        bool accepted;
    };
    const Case cases[] = {
        {"mixed allowed characters", "ws-01_A", true},
        {"single digit", "7", true},
        {"empty", "", false},
        {"dot", "ws.1", false},
        {"dot-dot", "..", false},
        {"slash", "a/b", false},
        {"space", "a b", false},
        {"percent escape", "%41", false},
        {"question mark", "a?b", false},
        {"non-ASCII letter", "área", false},
        {"NUL byte", std::string_view("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = segment("Workspace inválido", c.value);
        ASSERT_EQ(checked.has_value(), c.accepted);
        if (checked) {
            EXPECT_EQ(*checked, c.value);
        }
    }
}

TEST(SegmentTest, RefusalQuotesTheValueAfterTheLabel) {
    EXPECT_EQ(segment("Workspace inválido", "a/b").error().what(), "Workspace inválido: \"a/b\".");
    EXPECT_EQ(segment("Conexão inválida", "").error().what(), "Conexão inválida: \"\".");
}

TEST(ConnectionPathTest, JoinsCheckedSegmentsAndSuffix) {
    EXPECT_EQ(connection_path("w1", "c-9", "/icon").value(), "/api/v1/workspaces/w1/connections/c-9/icon");
    EXPECT_EQ(connection_path("w1", "c-9", "").value(), "/api/v1/workspaces/w1/connections/c-9");
}

TEST(ConnectionPathTest, ReportsTheFirstRefusedSegment) {
    struct Case {
        const char* name;
        const char* workspace;
        const char* connection;
        const char* message;
    };
    const Case cases[] = {
        {"both invalid: the workspace is reported", "a b", "../x", "Workspace inválido: \"a b\"."},
        {"connection invalid", "acme", "../x", "Conexão inválida: \"../x\"."},
        {"connection empty", "acme", "", "Conexão inválida: \"\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = connection_path(c.workspace, c.connection, "/favorite");
        ASSERT_FALSE(path);
        EXPECT_EQ(path.error().what(), c.message);
    }
}

TEST(LogonTest, JsonFormKeepsKeyOrderAndEmptyTexts) {
    const Logon stored{Logon::Stored{"cred-1"}};
    EXPECT_EQ(stored.json().value.dump(), R"({"credentialId":"cred-1"})");

    const Logon typed{Logon::Typed{"ana", "", SecretString(std::string_view("s3cr\"et")), true}};
    EXPECT_EQ(typed.json().value.dump(), R"({"username":"ana","domain":"","password":"s3cr\"et","store":true})");
}

TEST(ApiErrorKindsTest, Texts) {
    struct Case {
        const char* name;
        Error error;
        const char* text;
    };
    const Case cases[] = {
        {"refused write", Error::of(ApiError(409, "CREDENTIAL_INVALID")),
         "a api recusou o pedido (409, CREDENTIAL_INVALID)"},
        {"refused write, empty code", Error::of(ApiError(409, "")), "a api recusou o pedido (409, )"},
        {"old agent, version known", Error::of(ExecutionUnsupported("2.3.0")),
         "O agente do device não aceita execução: atualize o agente para ≥ 2.3.0."},
        {"old agent, version empty", Error::of(ExecutionUnsupported("")),
         "O agente do device não aceita execução: atualize o agente para ≥ ."},
        {"old agent, version unknown", Error::of(ExecutionUnsupported(std::nullopt)),
         "O agente do device não aceita execução: atualize o agente (a plataforma ainda não informou a versão "
         "mínima)."},
        {"denied", Error::of(Denied()), "sem acesso"},
        {"not configured", Error::of(credential::NotConfigured()),
         "credenciais guardadas indisponíveis nesta plataforma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.what(), c.text);
    }
}

}  // namespace
}  // namespace ombrivale::api::connection
