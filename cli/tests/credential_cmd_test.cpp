#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/connection.h"
#include "credential/explain.h"
#include "credential/output.h"
#include "credential/secret_input.h"
#include "error/login_required.h"
#include "support/program_run.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale::cli::credential {
namespace {

namespace fs = std::filesystem;
using api::credential::CredentialKind;
using api::credential::StoredCredential;
using nlohmann::json;
using ombrivale::testing::describe;
using ombrivale::testing::Keys;
using ombrivale::testing::run_with_input;
using Ran = ombrivale::testing::ProgramRun;
using ombrivale::testing::read_file;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::TempDir;

StoredCredential stored(std::string id, std::string username, std::string domain, CredentialKind kind,
                        std::optional<std::string> last_used_at) {
    StoredCredential credential;
    credential.id = std::move(id);
    credential.username = std::move(username);
    credential.domain = std::move(domain);
    credential.kind = kind;
    credential.created_at = "2024-01-01T00:00:00Z";
    credential.updated_at = "2024-01-01T00:00:00Z";
    credential.last_used_at = std::move(last_used_at);
    return credential;
}

std::string table_of(const std::vector<StoredCredential>& credentials) {
    std::ostringstream out;
    print_credentials(out, credentials);
    return out.str();
}

// ---- Output, explanations and stdin secrets, without a process --------------------------------

TEST(CredentialTable, PadsByCharactersAndNeverCuts) {
    struct Case {
        const char* name;
        std::vector<StoredCredential> credentials;
        std::string expected;
    };
    const Case cases[] = {
        {"no credentials: the header alone, both name columns 8 wide",
         {},
         "USUÁRIO   DOMÍNIO   TIPO   ÚLTIMO USO            ID\n"},
        {"accented names count characters, a missing date is nunca",
         {stored("c1", "joão", "", CredentialKind::Key, std::nullopt),
          stored("c2", "ana", "AÇÃO", CredentialKind::Password, "2024-05-10T09:15:00Z")},
         "USUÁRIO   DOMÍNIO   TIPO   ÚLTIMO USO            ID\n"
         "joão                chave  nunca                 c1\n"
         "ana       AÇÃO      senha  2024-05-10T09:15:00Z  c2\n"},
        {"a 12-character user widens the first column; a long date is printed whole",
         {stored("c1", "administrado", "CORP", CredentialKind::Password, "2024-05-10T09:15:00.123456Z")},
         "USUÁRIO       DOMÍNIO   TIPO   ÚLTIMO USO            ID\n"
         "administrado  CORP      senha  2024-05-10T09:15:00.123456Z  c1\n"},
        {"control characters are shown escaped and counted as shown",
         {stored("c\x1b[2J", "a\r\nb", "D\x07", CredentialKind::Password, "\x1b]0;x")},
         "USUÁRIO   DOMÍNIO   TIPO   ÚLTIMO USO            ID\n"
         "a\\r\\nb    D\\x07     senha  \\x1b]0;x              c\\x1b[2J\n"},
        {"direction controls and zero-width characters too",
         {stored("c\u2066", "exe.\u202Efdp", "\u200B", CredentialKind::Password, "\u200F2024")},
         "USUÁRIO        DOMÍNIO   TIPO   ÚLTIMO USO            ID\n"
         "exe.\\u202efdp  \\u200b    senha  \\u200f2024            c\\u2066\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table_of(c.credentials), c.expected);
    }
}

TEST(CredentialJson, KeepsTheKeysInOrderWithEmptyDomainAndNullDate) {
    EXPECT_EQ(credentials_json(stored("c1", "joão", "", CredentialKind::Key, std::nullopt)),
              R"({"id":"c1","username":"joão","domain":"","kind":"key","lastUsed":null})");
    EXPECT_EQ(credentials_json(stored("c2", "ana", "ACME", CredentialKind::Password, "2024-05-10T09:15:00Z")),
              R"({"id":"c2","username":"ana","domain":"ACME","kind":"password","lastUsed":"2024-05-10T09:15:00Z"})");
    // DEL and the C1 range, which JSON itself lets through; U+009B is a terminal's CSI.
    const std::string controls =
        "\xc2\x9b"
        "2J\x7f";
    EXPECT_EQ(credentials_json(stored(controls, controls, controls, CredentialKind::Key, controls)),
              R"({"id":"\u009b2J\u007f","username":"\u009b2J\u007f","domain":"\u009b2J\u007f","kind":"key",)"
              R"("lastUsed":"\u009b2J\u007f"})");
}

TEST(CredentialPublicKey, LeavesOutTheLinesWithoutAValue) {
    struct Case {
        const char* name;
        std::optional<std::string> fingerprint, public_key;
        std::string expected;
    };
    const Case cases[] = {
        {"both", "SHA256:abc", "ssh-ed25519 AAAA ana", "Impressão digital: SHA256:abc\nssh-ed25519 AAAA ana\n"},
        {"key only", std::nullopt, "ssh-ed25519 AAAA ana", "ssh-ed25519 AAAA ana\n"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        print_public_key(out, c.fingerprint, c.public_key);
        EXPECT_EQ(out.str(), c.expected);
    }
}

TEST(CredentialExplain, ReplacesOnlyTheDocumentedCodes) {
    const auto refusal = [](const char* code) { return Error::of(api::connection::ApiError(422, code)); };
    struct Case {
        const char* name;
        Error error;
        std::string expected;
    };
    const Case cases[] = {
        {"body", refusal("INVALID_BODY"), "A api recusou os dados da credencial."},
        {"unknown id", refusal("CREDENTIAL_NOT_FOUND"), "Credencial não encontrada. Veja `ombrivale credential ls`."},
        {"bad key", refusal("CREDENTIAL_INVALID").context("por cima"), "Chave ou passphrase inválida."},
        {"not configured", refusal("CREDENTIALS_NOT_CONFIGURED"), not_configured_message},
        {"codes are compared with their case", refusal("credential_invalid"),
         "a api recusou o pedido (422, credential_invalid)"},
        {"another code", refusal("sem código"), "a api recusou o pedido (422, sem código)"},
        {"not a refusal", Error::of(LoginRequired::expired()),
         "Sua sessão expirou ou foi encerrada. Rode `ombrivale login` para entrar de novo."},
        {"a plain error", Error::msg("Credencial inválida: \"a.b\"."), "Credencial inválida: \"a.b\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(explain(c.error).what(), c.expected);
    }
}

TEST(CredentialStdinSecret, DropsOneLineEndAndNothingElse) {
    struct Case {
        const char* name;
        std::string_view input, expected;
    };
    const Case cases[] = {
        {"line feed", "segredo\n", "segredo"},
        {"carriage return and line feed", "segredo\r\n", "segredo"},
        {"two line feeds keep one", "segredo\n\n", "segredo\n"},
        {"a lone carriage return stays", "segredo\r", "segredo\r"},
        {"blanks stay", " segredo \n", " segredo "},
        {"empty", "", ""},
        {"only a line feed", "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(without_final_line_end(SecretString(c.input)).view(), c.expected);
    }
}

// ---- The real program ---------------------------------------------------------------------------

// Refusals that come before the login is resumed: they hold with no login and no service at all.
TEST(CredentialCommand, RefusesSecretSourcesItCannotUseBeforeTouchingTheLogin) {
    TempDir home;
    ScopedEnv config_home("XDG_CONFIG_HOME", home.path().string());
    ScopedEnv api("OMBRIVALE_API_URL", "http://127.0.0.1:9");
    ScopedEnv issuer("OMBRIVALE_ISSUER", "http://127.0.0.1:9/realms/none");
    ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected_err;
    };
    const Case cases[] = {
        {"a password without a terminal",
         {"credential", "set", "ana"},
         "Sem terminal (TTY) para pedir a senha. Use --password-stdin (senha pelo stdin) ou --key-file <arquivo> para "
         "importar uma chave.\n"},
        {"key and passphrase both on stdin",
         {"credential", "set", "ana", "--key-file", "-", "--passphrase-stdin"},
         "O stdin já leva a chave (--key-file -): a passphrase só pode vir por prompt.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run_with_input(OMBRIVALE_EXE, c.args, "segredo\n");
        EXPECT_EQ(ran.status, 255) << describe(ran);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.expected_err);
    }
}

// A key the stand-in service imports, and one it refuses without a passphrase.
constexpr std::string_view plain_key =
    "-----BEGIN OPENSSH PRIVATE KEY-----\nc3RhbmQtaW4ga2V5\n-----END OPENSSH PRIVATE KEY-----\n";
constexpr std::string_view encrypted_key =
    "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nc3RhbmQtaW4=\n-----END RSA PRIVATE KEY-----\n";

// The commands end to end: a login made once through the stand-in browser and stored in the real
// keychain, the stand-in identity provider, and the stand-in service accepting its access tokens.
class CredentialCommandRealKeyring : public ombrivale::testing::SignedInStandIns {
protected:
    static std::vector<std::string> credential_args(std::vector<std::string> rest) {
        std::vector<std::string> args{"credential"};
        args.insert(args.end(), rest.begin(), rest.end());
        args.insert(args.end(), {"--workspace", "acme"});
        return args;
    }
    static Ran run(std::vector<std::string> rest, std::string_view input = "") {
        return run_with_input(OMBRIVALE_EXE, credential_args(std::move(rest)), input);
    }
    static Ran run_on_terminal(std::vector<std::string> rest, const std::vector<Keys>& keys) {
        return ombrivale::testing::run_on_terminal(OMBRIVALE_EXE, credential_args(std::move(rest)), keys, 80);
    }

    // The service's recording of the calls that reached the stored credentials.
    static std::vector<json> credential_requests() {
        std::vector<json> found;
        for (const json& request : json::parse(service_->call("GET", "/__control/requests"))) {
            if (request["path"].get<std::string>().find("/credentials") != std::string::npos) found.push_back(request);
        }
        return found;
    }
    // The body of the one write that reached the service.
    static json saved_body() {
        const auto requests = credential_requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? json() : json::parse(requests.back()["body"].get<std::string>());
    }

    fs::path write_key(std::string_view text) const {
        const fs::path path = home_.path() / "id_test";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string log_text() const { return read_file(home_.path() / "config" / "ombrivale" / "ombrivale.log"); }
};

TEST_F(CredentialCommandRealKeyring, ListsAsATableAndAsJson) {
    const Ran table = run({"ls"});
    EXPECT_EQ(table.status, 0) << describe(table);
    EXPECT_EQ(table.out,
              "USUÁRIO   DOMÍNIO   TIPO   ÚLTIMO USO            ID\n"
              "ana       ACME      senha  2024-05-10T09:15:00Z  cred-1\n"
              "deploy              chave  nunca                 cred-2\n"
              "joão                chave  2024-04-20T16:45:00Z  cred-3\n");

    const Ran listed = run({"ls", "--json"});
    EXPECT_EQ(listed.status, 0) << describe(listed);
    EXPECT_EQ(
        listed.out,
        R"([{"id":"cred-1","username":"ana","domain":"ACME","kind":"password","lastUsed":"2024-05-10T09:15:00Z"},)"
        R"({"id":"cred-2","username":"deploy","domain":"","kind":"key","lastUsed":null},)"
        R"({"id":"cred-3","username":"joão","domain":"","kind":"key","lastUsed":"2024-04-20T16:45:00Z"}])"
        "\n");
    EXPECT_EQ(listed.err, "");

    set_fixture({{"credentials", {{"acme", json::array()}}}});
    EXPECT_EQ(run({"ls", "--json"}).out, "[]\n");
    EXPECT_EQ(run({"ls"}).out, "USUÁRIO   DOMÍNIO   TIPO   ÚLTIMO USO            ID\n");
    EXPECT_NE(log_text().find("INFO ombrivale_cli: comando: credential ls"), std::string::npos) << log_text();
}

TEST_F(CredentialCommandRealKeyring, ExplainsWhatTheServiceRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected_err;
        json fixture = json::object();
    };
    const Case cases[] = {
        {"listing without stored credentials configured",
         {"ls"},
         std::string(not_configured_message) + "\n",
         {{"credentialsNotConfigured", {"acme"}}}},
        {"generating without stored credentials configured",
         {"generate", "ana"},
         std::string(not_configured_message) + "\n",
         {{"credentialsNotConfigured", {"acme"}}}},
        {"removing an unknown id", {"rm", "cred-999"}, "Credencial não encontrada. Veja `ombrivale credential ls`.\n"},
        {"an id that is no path segment", {"rm", "cred.1"}, "Credencial inválida: \"cred.1\".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->call("POST", "/__control/reset");
        set_fixture(c.fixture);
        const Ran ran = run(c.args);
        EXPECT_EQ(ran.status, 255) << describe(ran);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.expected_err);
    }
}

TEST_F(CredentialCommandRealKeyring, StoresAPasswordReadFromStandardInput) {
    struct Case {
        const char* name;
        std::string input;
        std::string stored;
    };
    const Case cases[] = {
        {"carriage return and line feed removed", "s3nh@ forte\r\n", "s3nh@ forte"},
        {"of two line feeds one stays", "s3nha\n\n", "s3nha\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->call("POST", "/__control/reset");
        const Ran ran = run({"set", "ana", "--domain", "ACME", "--password-stdin"}, c.input);
        EXPECT_EQ(ran.status, 0) << describe(ran);
        EXPECT_EQ(ran.out, "Credencial guardada para ana.\n");
        EXPECT_EQ(saved_body(), (json{{"username", "ana"}, {"domain", "ACME"}, {"password", c.stored}}));
    }
    EXPECT_EQ(log_text().find("s3nh"), std::string::npos) << "a password reached the log";

    service_->call("POST", "/__control/reset");
    const Ran empty = run({"set", "ana", "--password-stdin"}, "");
    EXPECT_EQ(empty.status, 255);
    EXPECT_EQ(empty.err, "A senha está vazia.\n");
    EXPECT_TRUE(credential_requests().empty());
}

TEST_F(CredentialCommandRealKeyring, ImportsAKeyFileAndHintsAtThePassphraseWithoutATerminal) {
    const Ran imported = run({"set", "deploy", "--key-file", write_key(plain_key).string()});
    EXPECT_EQ(imported.status, 0) << describe(imported);
    const json body = saved_body();
    EXPECT_EQ(body["privateKey"], plain_key);
    EXPECT_EQ(body["passphrase"], "");
    EXPECT_EQ(body["domain"], "");
    EXPECT_TRUE(imported.out.starts_with("Chave importada para deploy.\nImpressão digital: SHA256:")) << imported.out;
    EXPECT_NE(imported.out.find("\nssh-ed25519 "), std::string::npos) << imported.out;

    service_->call("POST", "/__control/reset");
    const Ran refused = run({"set", "deploy", "--key-file", write_key(encrypted_key).string()});
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(refused.err,
              "Dica: para chave cifrada, passe a passphrase com --passphrase-stdin.: Chave ou passphrase inválida.\n");

    service_->call("POST", "/__control/reset");
    const std::string locked_key = write_key(encrypted_key).string();
    const Ran with_passphrase =
        run({"set", "deploy", "--key-file", locked_key, "--passphrase-stdin"}, "frase secreta\n");
    EXPECT_EQ(with_passphrase.status, 0) << describe(with_passphrase);
    EXPECT_EQ(saved_body()["passphrase"], "frase secreta");
    EXPECT_EQ(log_text().find("frase"), std::string::npos) << "a passphrase reached the log";

    const std::string missing = (home_.path() / "nada").string();
    const Ran unreadable = run({"set", "deploy", "--key-file", missing});
    EXPECT_EQ(unreadable.status, 255);
    EXPECT_EQ(unreadable.err, "Não consegui ler a chave em " + missing + ".: No such file or directory\n");
}

TEST_F(CredentialCommandRealKeyring, GeneratesAKeyWhosePublicHalfAloneGoesToStandardOutput) {
    const Ran ran = run({"generate", "deploy"});
    EXPECT_EQ(ran.status, 0) << describe(ran);
    const json saved = json::parse(service_->call("GET", "/__control/requests")).back();
    ASSERT_EQ(saved["path"], "/api/v1/workspaces/acme/credentials/generate");
    EXPECT_TRUE(ran.out.starts_with("ssh-ed25519 ") && ran.out.ends_with(" deploy\n")) << ran.out;
    EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1);
    EXPECT_EQ(ran.err, "Chave gerada para deploy. Instale a chave pública no authorized_keys do usuário no device.\n");

    service_->call("POST", "/__control/script",
                   {{"method", "POST"},
                    {"path", "/api/v1/workspaces/acme/credentials/generate"},
                    {"status", 201},
                    {"json", {{"id", "k1"}, {"username", "deploy"}, {"kind", "key"}}}});
    const Ran keyless = run({"generate", "deploy"});
    EXPECT_EQ(keyless.status, 255);
    EXPECT_EQ(keyless.out, "");
    EXPECT_EQ(keyless.err, "a api não devolveu a chave pública.\n");
}

TEST_F(CredentialCommandRealKeyring, NamesAndKeysTheServiceAnswersWithAreShownWithTheirControlsEscaped) {
    const Ran stored = run({"set", "a\u202Eb\x1b[2J", "--password-stdin"}, "s3nha\n");
    EXPECT_EQ(stored.status, 0) << describe(stored);
    EXPECT_EQ(stored.out, "Credencial guardada para a\\u202eb\\x1b[2J.\n");

    service_->call("POST", "/__control/script",
                   {{"method", "POST"},
                    {"path", "/api/v1/workspaces/acme/credentials/generate"},
                    {"status", 201},
                    {"json",
                     {{"id", "k1"},
                      {"username", "de\u2067ploy"},
                      {"kind", "key"},
                      {"publicKey", "ssh-ed25519 AAAA \x1b]0;t\x07\u200Bdeploy"}}}});
    const Ran generated = run({"generate", "deploy"});
    EXPECT_EQ(generated.status, 0) << describe(generated);
    EXPECT_EQ(generated.out, "ssh-ed25519 AAAA \\x1b]0;t\\x07\\u200bdeploy\n");
    EXPECT_EQ(generated.err,
              "Chave gerada para de\\u2067ploy. Instale a chave pública no authorized_keys do usuário no device.\n");
}

TEST_F(CredentialCommandRealKeyring, RemovesByIdInTheChosenWorkspace) {
    const Ran ran = run({"rm", "cred-2"});
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, "Credencial removida.\n");
    const auto requests = credential_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "DELETE");
    EXPECT_EQ(requests[0]["path"], "/api/v1/workspaces/acme/credentials/cred-2");
}

TEST_F(CredentialCommandRealKeyring, PromptsForHiddenSecretsOnATerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<Keys> keys;
        std::string saved_key, saved_value;
        std::string expected_out;
        std::string never_shown;
    };
    const std::string key_file = write_key(encrypted_key).string();
    const Case cases[] = {
        {"password",
         {"set", "ana", "--domain", "ACME"},
         {{"Senha", "segredo oculto\r"}},
         "password",
         "segredo oculto",
         "Credencial guardada para ana.\n",
         "segredo"},
        {"passphrase of a key file",
         {"set", "deploy", "--key-file", key_file},
         {{"Passphrase da chave (Enter se não tiver)", "frase oculta\r"}},
         "passphrase",
         "frase oculta",
         "Chave importada para deploy.\n",
         "frase oculta"},
        {"key from standard input: read to the end, no passphrase asked",
         {"set", "deploy", "--key-file", "-"},
         {{"", std::string(plain_key) + "\x04"}},
         "privateKey",
         std::string(plain_key),
         "Chave importada para deploy.\n",
         "Passphrase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->call("POST", "/__control/reset");
        const Ran ran = run_on_terminal(c.args, c.keys);
        EXPECT_TRUE(ran.all_shown) << describe(ran);
        EXPECT_EQ(ran.status, 0) << describe(ran);
        EXPECT_TRUE(ran.out.starts_with(c.expected_out)) << ran.out;
        EXPECT_EQ(saved_body()[c.saved_key], c.saved_value);
        EXPECT_EQ(ran.err.find(c.never_shown), std::string::npos) << ran.err;
    }
}

TEST_F(CredentialCommandRealKeyring, CancelledPromptEndsTheCommandWithoutAnyWrite) {
    const Ran ran = run_on_terminal({"set", "ana"}, {{"Senha", "meio\x03"}});
    EXPECT_TRUE(ran.all_shown) << describe(ran);
    EXPECT_EQ(ran.status, 255) << describe(ran);
    EXPECT_NE(ran.err.find("Operação cancelada."), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("meio"), std::string::npos) << ran.err;
    EXPECT_TRUE(credential_requests().empty());
}

}  // namespace
}  // namespace ombrivale::cli::credential
