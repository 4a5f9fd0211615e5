#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/credential/records.h"
#include "connect/labels.h"
#include "connect/resolve.h"
#include "connect/stored_credential.h"
#include "support/program_run.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using api::credential::StoredCredential;
using nlohmann::json;
using ombrivale::testing::describe;
using ombrivale::testing::Keys;
using ombrivale::testing::run_with_input;
using Ran = ombrivale::testing::ProgramRun;
using ombrivale::testing::read_file;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::TempDir;

// ---- Resolution and stored-credential choice, without a process ---------------------------------

api::Access access(std::string id, std::string name, api::ConnectionKind kind = api::ConnectionKind::Desktop) {
    api::Access made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.type = kind;
    return made;
}

// The ids a resolution names: one for Found, all for Ambiguous, none for NotFound.
std::vector<std::string> named_ids(const Resolution& resolution) {
    if (const auto* found = std::get_if<Resolution::Found>(&resolution.value)) return {found->access->id};
    std::vector<std::string> ids;
    if (const auto* several = std::get_if<Resolution::Ambiguous>(&resolution.value))
        for (const api::Access* candidate : several->accesses) ids.push_back(candidate->id);
    return ids;
}

TEST(ConnectResolve, PrefersIdThenExactNameThenAUniquePart) {
    const std::vector<api::Access> catalog = {
        access("srv-1", "Servidor"), access("srv-2", "servidor 2"), access("web-1", "Web"),
        access("web-2", "Web"),      access("Web", "Área Fiscal"),  access("sigma", "ΟΔΟΣ"),
    };
    struct Case {
        const char* name;
        const char* query;
        std::vector<std::string> ids;
        bool ambiguous = false;
    };
    const Case cases[] = {
        {"an exact name wins over the longer name that contains it", "servidor", {"srv-1"}},
        {"a part found in several names", "serv", {"srv-1", "srv-2"}, true},
        {"a part found in one name", "fisc", {"Web"}},
        {"names compare after Unicode lower-casing", "ÁREA FISCAL", {"Web"}},
        {"a word-final capital sigma lower-cases to the final form people type", "οδος", {"sigma"}},
        {"the same name twice: the first in catalog order, no choice", "web", {"web-1"}},
        {"an id wins over another access's name", "Web", {"Web"}},
        {"ids compare byte for byte", "SRV-1", {}},
        {"nothing matches", "impressora", {}},
        {"the empty query is in every name", "", {"srv-1", "srv-2", "web-1", "web-2", "Web", "sigma"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Resolution resolution = resolve(catalog, c.query);
        EXPECT_EQ(named_ids(resolution), c.ids);
        EXPECT_EQ(std::holds_alternative<Resolution::Ambiguous>(resolution.value), c.ambiguous);
    }
    EXPECT_EQ(named_ids(resolve(std::vector{access("only", "Único")}, "")), std::vector<std::string>{"only"});
}

StoredCredential stored(std::string id, std::string username, std::string domain) {
    StoredCredential credential;
    credential.id = std::move(id);
    credential.username = std::move(username);
    credential.domain = std::move(domain);
    return credential;
}

TEST(ConnectStoredCredential, MatchesUserAndDomainIgnoringAsciiCase) {
    const std::vector<StoredCredential> list = {stored("c-a", "JOAO", "dom"), stored("c-b", "joao", "OUTRO"),
                                                stored("c-c", "ana", ""), stored("c-d", "JOÃO", "")};
    struct Case {
        const char* name;
        const char* typed;
        std::string id_or_error;
    };
    const Case cases[] = {
        {"domain and user, both folded", "DOM\\joao", "c-a"},
        {"a user without domain text matches a credential without domain", "ANA", "c-c"},
        {"only ASCII letters are folded", "joão",
         "Nenhuma credencial guardada para \"joão\" neste workspace: guarde "
         "uma com `ombrivale credential set`."},
        {"an empty domain text is a domain", "\\ana", "c-c"},
        {"the bare user in two domains", "joao",
         "Há mais de uma credencial guardada para \"joao\": use `-l DOMÍNIO\\usuário` (dom\\JOAO, OUTRO\\joao)."},
        {"a domain that holds nobody", "X\\joao",
         "Nenhuma credencial guardada para \"X\\joao\" neste workspace: guarde uma com `ombrivale credential set`."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto matched = match_stored(list, c.typed);
        EXPECT_EQ(matched ? matched->id : matched.error().what(), c.id_or_error);
    }
    const auto found = match_stored(list, "dom\\joao");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (api::CredentialRef{.id = "c-a", .username = "JOAO", .domain = "dom"}));
}

// ---- The real program --------------------------------------------------------------------------

// Stands in for the session program beside a copy of `ombrivale`. Launch N of a test follows
// script.N (the stand-in's steps; "read" when there is none) and leaves its record in folder N.
constexpr const char* session_wrapper = R"sh(#!/bin/sh
dir="$OMBRIVALE_TEST_SESSIONS"
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
mkdir -p "$dir/$n"
OMBRIVALE_SESSION_STUB_RECORD="$dir/$n"
OMBRIVALE_SESSION_STUB_SCRIPT="$(cat "$dir/script.$n" 2>/dev/null || echo read)"
export OMBRIVALE_SESSION_STUB_RECORD OMBRIVALE_SESSION_STUB_SCRIPT
exec ")sh" OMBRIVALE_SESSION_STUB R"sh(" "$@"
)sh";

// One catalog with every way of naming an access, and two accesses without a credential.
json test_catalog() {
    const json ana = {{"id", "cred-1"}, {"username", "ana"}, {"domain", "ACME"}};
    const auto item = [](const char* id, const char* name, const char* type, const json& credential) {
        json made = {{"id", id}, {"name", name}, {"type", type}, {"online", true}, {"favorite", false}};
        if (!credential.is_null()) made["credential"] = credential;
        return made;
    };
    return {{"items",
             {item("srv-1", "Servidor", "rdp", ana), item("srv-2", "servidor 2", "app", ana),
              item("web-1", "Web", "rdp", ana), item("web-2", "Web", "rdp", ana),
              item("Web", "Área Fiscal", "app", ana), item("sem-cred", "Sem credencial", "app", nullptr),
              item("shell", "Shell do servidor de build", "terminal", nullptr)}}};
}

std::string script_reply(const char* logon, const char* message = nullptr) {
    json reply = {{"logon", logon}};
    if (message) reply["message"] = message;
    return "read\nreply " + reply.dump();
}

// `connect` end to end: a login made once through the stand-in browser and kept in the real
// keychain, the stand-in identity provider and service, and the stand-in session program beside a
// copy of the program, where the program looks for it.
class ConnectRealKeyring : public ombrivale::testing::SignedInStandIns {
protected:
    static void SetUpTestSuite() {
        SignedInStandIns::SetUpTestSuite();
        install_ = new TempDir();
        fs::copy_file(OMBRIVALE_EXE, exe());
        const fs::path wrapper = install_->path() / "ombrivale-session";
        std::ofstream(wrapper) << session_wrapper;
        fs::permissions(wrapper, fs::perms::owner_all);
    }
    static void TearDownTestSuite() {
        delete install_;
        install_ = nullptr;
        SignedInStandIns::TearDownTestSuite();
    }
    static fs::path exe() { return install_->path() / "ombrivale"; }

    void SetUp() override {
        SignedInStandIns::SetUp();
        set_fixture({{"catalogs", {{"acme", test_catalog()}}}});
    }

    // A fresh round of launches, each following its script in turn.
    void script_sessions(const std::vector<std::string>& scripts) {
        fs::remove_all(sessions_.path());
        fs::create_directories(sessions_.path());
        for (std::size_t i = 0; i < scripts.size(); ++i)
            std::ofstream(sessions_.path() / ("script." + std::to_string(i + 1))) << scripts[i];
    }
    // What launch N recorded: its command line and the request it read.
    struct Launch {
        std::vector<std::string> args;
        nlohmann::ordered_json request;
    };
    std::vector<Launch> launches(const std::string& connection) const {
        std::vector<Launch> found;
        for (int n = 1; fs::exists(sessions_.path() / std::to_string(n)); ++n) {
            const std::string text = read_file(sessions_.path() / std::to_string(n) / (connection + ".json"));
            if (text.empty()) continue;
            const json record = json::parse(text);
            const json& request = record["request"];
            found.push_back({record["args"].get<std::vector<std::string>>(),
                             request.is_string() ? nlohmann::ordered_json::parse(request.get<std::string>())
                                                 : nlohmann::ordered_json()});
        }
        return found;
    }
    int launch_count() const {
        const std::string count = read_file(sessions_.path() / "count");
        return count.empty() ? 0 : std::stoi(count);
    }

    static std::vector<std::string> connect_args(std::vector<std::string> rest) {
        std::vector<std::string> args{"connect"};
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    }
    static Ran run(std::vector<std::string> rest) { return run_with_input(exe(), connect_args(std::move(rest)), ""); }
    static Ran run_on_terminal(std::vector<std::string> rest, const std::vector<Keys>& keys) {
        return ombrivale::testing::run_on_terminal(exe(), connect_args(std::move(rest)), keys, 100);
    }

    fs::path data_dir() const { return home_.path() / "config" / "ombrivale"; }
    std::string log_text() const { return read_file(data_dir() / "ombrivale.log"); }

    static TempDir* install_;
    TempDir sessions_;
    ScopedEnv sessions_env_{"OMBRIVALE_TEST_SESSIONS", sessions_.path().string()};
};

TempDir* ConnectRealKeyring::install_ = nullptr;

TEST_F(ConnectRealKeyring, OpensTheAccessTheArgumentNames) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string id;
        std::string opened;
    };
    const Case cases[] = {
        {"an id", {"srv-2", "--workspace", "acme"}, "srv-2", "servidor 2"},
        {"an exact name, not the longer one containing it", {"servidor", "--workspace", "acme"}, "srv-1", "Servidor"},
        {"a unique part of a name, Unicode case folded", {"ÁREA FISC", "--workspace", "acme"}, "Web", "Área Fiscal"},
        {"the first of two equal names", {"web", "--workspace", "acme"}, "web-1", "Web"},
        {"a link, whatever --workspace says",
         {"ombrivale://connect/acme/web-2", "--workspace", "labs"},
         "web-2",
         "Web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_sessions({script_reply("ok")});
        const Ran ran = run(c.args);
        EXPECT_EQ(ran.status, 0) << describe(ran);
        EXPECT_EQ(ran.out, "Sessão aberta: " + c.opened + "\n");
        EXPECT_EQ(ran.err, "");
        const auto launched = launches(c.id);
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].request["credentialId"], "cred-1");
    }
    EXPECT_FALSE(fs::exists(data_dir() / "state.json")) << "the link's workspace was saved as the current one";
}

TEST_F(ConnectRealKeyring, NamesTheOpenedAccessWithItsControlsEscaped) {
    set_fixture({{"catalogs",
                  {{"acme",
                    {{"items",
                      {{{"id", "evil"},
                        {"name", "fdp.exe\u202E\x1b[2J"},
                        {"type", "rdp"},
                        {"online", true},
                        {"favorite", false},
                        {"credential", {{"id", "cred-1"}, {"username", "ana"}, {"domain", "ACME"}}}}}}}}}}});
    script_sessions({script_reply("ok")});
    const Ran ran = run({"evil", "--workspace", "acme"});
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, "Sessão aberta: fdp.exe\\u202e\\x1b[2J\n");
}

TEST_F(ConnectRealKeyring, HandsTheSessionProgramTheAccessAndTheStoredLogin) {
    script_sessions({script_reply("ok")});
    const Ran ran = run({"Servidor", "--workspace", "acme"});
    ASSERT_EQ(ran.status, 0) << describe(ran);
    const auto launched = launches("srv-1");
    ASSERT_EQ(launched.size(), 1u);
    const std::vector<std::string> args(launched[0].args.begin() + 1, launched[0].args.end());
    EXPECT_EQ(args, (std::vector<std::string>{"--api-url", service_->base_url() + "/", "--issuer", issuer_,
                                              "--workspace", "acme", "--connection", "srv-1"}));
    const auto& request = launched[0].request;
    std::vector<std::string> keys;
    for (const auto& [key, value] : request.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "name", "grant", "credentialId"}));
    EXPECT_EQ(request["kind"], "rdp");
    EXPECT_EQ(request["name"], "Servidor");
    EXPECT_TRUE(request["grant"].is_object());
}

TEST_F(ConnectRealKeyring, RefusesWhatItCannotOpenWithoutStartingASession) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected_err;
    };
    const std::string too_long(16385, 'x');
    const Case cases[] = {
        {"a part of several names, no terminal",
         {"serv"},
         "Mais de um acesso corresponde a \"serv\":\n  Servidor (área de trabalho, id srv-1)\n  servidor 2 "
         "(aplicação, id srv-2)\n  Shell do servidor de build (terminal, id shell)\nUse o nome completo ou o id.\n"},
        {"no match", {"impressora"}, "Nenhum acesso corresponde a \"impressora\".\n"},
        {"a link without an id",
         {"ombrivale://connect/acme"},
         "Link do acesso inválido. O formato é ombrivale://connect/<workspace>/<id>.\n"},
        {"a link to another path",
         {"ombrivale://open/acme/srv-1"},
         "Link do acesso inválido. O formato é ombrivale://connect/<workspace>/<id>.\n"},
        {"the scheme in capitals is a query",
         {"OMBRIVALE://connect/acme/srv-1"},
         "Nenhum acesso corresponde a \"OMBRIVALE://connect/acme/srv-1\".\n"},
        {"a link to a workspace not ready for the user",
         {"ombrivale://connect/beta/srv-1"},
         "Você não tem acesso ao workspace \"beta\" do link. Veja `ombrivale workspace ls`.\n"},
        {"a link to an access that is gone",
         {"ombrivale://connect/acme/nada"},
         "O acesso do link não existe no workspace \"acme\".\n"},
        {"-c never matches part of a name",
         {"serv", "-c", "ls"},
         "Nenhum acesso tem o id ou o nome exato \"serv\". Com -c, use o id, o nome exato ou o link do acesso (veja "
         "`ombrivale ls --json`).\n"},
        {"-c with a name two accesses share",
         {"web", "-c", "ls"},
         "Mais de um acesso se chama \"web\". Com -c, use o id ou o link do acesso.\n"},
        {"-c on a desktop, the 16384-byte command passing its check",
         {"SERVIDOR", "-c", std::string(16384, 'x')},
         "\"Servidor\" é um acesso de área de trabalho: a execução (-c) só existe em acesso de terminal. Use um "
         "acesso de terminal do mesmo device (veja `ombrivale ls --json`).\n"},
        {"-c on an application",
         {"Web", "-c", "ls"},
         "\"Área Fiscal\" é um acesso de aplicação: a execução (-c) só existe em acesso de terminal. Use um acesso "
         "de terminal do mesmo device (veja `ombrivale ls --json`).\n"},
        {"an empty -c", {"srv-1", "-c", ""}, "O comando de -c não pode ser vazio.\n"},
        {"a -c over 16 KiB",
         {"srv-1", "-c", too_long},
         "O comando passa de 16 KiB. Mande o script pelo stdin, ex.: `ombrivale connect <acesso> -c 'bash -s' < "
         "script.sh`.\n"},
        {"-l is checked before -c is refused",
         {"srv-1", "-c", "ls", "-l", "ninguem"},
         "Nenhuma credencial guardada para \"ninguem\" neste workspace: guarde uma com `ombrivale credential set`.\n"},
        {"no credential and no terminal to type one",
         {"sem-cred"},
         "\"Sem credencial\" não tem credencial em uso: escolha uma guardada com `-l <usuário>` (veja `ombrivale "
         "credential ls`), guarde uma com `ombrivale credential set`, ou rode num terminal para digitá-la.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_sessions({script_reply("ok")});
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--workspace", "acme"});
        const Ran ran = run(args);
        EXPECT_EQ(ran.status, 255) << describe(ran);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.expected_err);
        EXPECT_EQ(launch_count(), 0);
    }
}

TEST_F(ConnectRealKeyring, EndsWithTheSessionProgramsAnswerWithoutATerminal) {
    struct Case {
        const char* name;
        std::string script;
        std::string expected_err;
    };
    const Case cases[] = {
        {"credential refused", script_reply("credential_rejected"), "O servidor recusou a credencial.\n"},
        {"stored credential gone", script_reply("credential_not_found"),
         "A credencial guardada não existe mais: guarde outra com `ombrivale credential set`, ou rode num terminal "
         "para digitá-la.\n"},
        {"credential required", script_reply("credential_required"), "A conexão caiu: conecte de novo.\n"},
        {"a failure with its message", script_reply("error", "Host inalcançável."), "Host inalcançável.\n"},
        {"no answer at all", "read",
         "A sessão terminou sem conectar. Veja o log em " + (data_dir() / "ombrivale.log").string() + ".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_sessions({c.script});
        const Ran ran = run({"srv-1", "--workspace", "acme"});
        EXPECT_EQ(ran.status, 255) << describe(ran);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.expected_err);
        EXPECT_EQ(launch_count(), 1);
    }
}

TEST_F(ConnectRealKeyring, UsesTheStoredCredentialThatDashLNames) {
    set_fixture({{"credentials",
                  {{"acme",
                    {{{"id", "c-dom"},
                      {"username", "JOAO"},
                      {"domain", "dom"},
                      {"kind", "password"},
                      {"createdAt", "2024-01-01T00:00:00Z"},
                      {"updatedAt", "2024-01-01T00:00:00Z"}}}}}}});
    script_sessions({script_reply("ok")});
    const Ran ran = run({"sem-cred", "-l", "DOM\\joao", "--workspace", "acme"});
    EXPECT_EQ(ran.status, 0) << describe(ran);
    const auto launched = launches("sem-cred");
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].request["credentialId"], "c-dom");
    EXPECT_EQ(launched[0].request["kind"], "app");

    set_fixture({{"credentialsNotConfigured", {"acme"}}});
    script_sessions({script_reply("ok")});
    const Ran none = run({"srv-1", "-l", "ana", "--workspace", "acme"});
    EXPECT_EQ(none.status, 255) << describe(none);
    EXPECT_EQ(none.err,
              "Nenhuma credencial guardada para \"ana\" neste workspace: guarde uma com `ombrivale credential set`.\n");
    EXPECT_EQ(launch_count(), 0);
}

TEST_F(ConnectRealKeyring, AsksForATypedCredentialOnATerminal) {
    struct Case {
        const char* name;
        bool store_configured;
        std::vector<Keys> keys;
        bool store;
    };
    const Case cases[] = {
        {"saving offered",
         true,
         {{"Usuário (DOMÍNIO\\usuário)", "ACME\\ana\r"},
          {"Senha de ACME\\ana", "s3gr3d0\r"},
          {"Guardar esta credencial?", "s"}},
         true},
        {"stored credentials not configured: nothing asked about saving",
         false,
         {{"Usuário (DOMÍNIO\\usuário)", "ACME\\ana\r"}, {"Senha de ACME\\ana", "s3gr3d0\r"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_fixture({{"credentialsNotConfigured", c.store_configured ? json::array() : json::array({"acme"})}});
        script_sessions({script_reply("ok")});
        const Ran ran = run_on_terminal({"Sem credencial", "--workspace", "acme"}, c.keys);
        EXPECT_TRUE(ran.all_shown) << describe(ran);
        EXPECT_EQ(ran.status, 0) << describe(ran);
        EXPECT_EQ(ran.out, "Sessão aberta: Sem credencial\n");
        EXPECT_EQ(ran.err.find("Guardar") != std::string::npos, c.store_configured) << ran.err;
        EXPECT_EQ(ran.err.find("s3gr3d0"), std::string::npos) << "the password was shown";
        const auto launched = launches("sem-cred");
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0].request["kind"], "app");
        EXPECT_EQ(launched[0].request["username"], "ana");
        EXPECT_EQ(launched[0].request["domain"], "ACME");
        EXPECT_EQ(launched[0].request["password"], "s3gr3d0");
        EXPECT_EQ(launched[0].request["store"], c.store);
        EXPECT_FALSE(launched[0].request.contains("credentialId"));
    }
    EXPECT_EQ(log_text().find("s3gr3d0"), std::string::npos) << "the password reached the log";
}

TEST_F(ConnectRealKeyring, AsksAgainAfterARefusalStartingFromWhoWasRefused) {
    script_sessions({script_reply("credential_rejected"), script_reply("credential_rejected"), script_reply("ok")});
    const Ran ran = run_on_terminal({"srv-1", "--workspace", "acme"},
                                    {{"O servidor recusou a credencial.", ""},
                                     {"Usuário (DOMÍNIO\\usuário)", ""},
                                     // Ctrl-U clears the stored credential's identity, pre-filled.
                                     {"ACME\\ana",
                                      "\x15"
                                      "CORP\\bia\r"},
                                     {"Senha de CORP\\bia", "primeira\r"},
                                     {"Atualizar a credencial guardada?", "n"},
                                     {"O servidor recusou a credencial.", ""},
                                     {"Usuário (DOMÍNIO\\usuário)", ""},
                                     // Now the typed identity, kept as it is.
                                     {"CORP\\bia", "\r"},
                                     {"Senha de CORP\\bia", "segunda\r"},
                                     {"Atualizar a credencial guardada?", "s"}});
    EXPECT_TRUE(ran.all_shown) << describe(ran);
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, "Sessão aberta: Servidor\n");
    const auto launched = launches("srv-1");
    ASSERT_EQ(launched.size(), 3u);
    EXPECT_EQ(launched[0].request["credentialId"], "cred-1");
    struct Typed {
        const char* password;
        bool store;
    };
    const Typed typed[] = {{"primeira", false}, {"segunda", true}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& request = launched[i + 1].request;
        EXPECT_EQ(request["username"], "bia");
        EXPECT_EQ(request["domain"], "CORP");
        EXPECT_EQ(request["password"], typed[i].password);
        EXPECT_EQ(request["store"], typed[i].store);
    }
}

TEST_F(ConnectRealKeyring, AsksForANewCredentialWhenTheStoredOneIsGone) {
    script_sessions({script_reply("credential_not_found"), script_reply("ok")});
    const Ran ran = run_on_terminal({"srv-1", "--workspace", "acme"}, {{"A credencial guardada não existe mais.", ""},
                                                                       {"Usuário (DOMÍNIO\\usuário)", "joao\r"},
                                                                       {"Senha de joao", "x1\r"},
                                                                       {"Guardar esta credencial?", "n"}});
    EXPECT_TRUE(ran.all_shown) << describe(ran);
    EXPECT_EQ(ran.status, 0) << describe(ran);
    const auto launched = launches("srv-1");
    ASSERT_EQ(launched.size(), 2u);
    const auto& request = launched[1].request;
    EXPECT_EQ(request["username"], "joao");
    EXPECT_EQ(request["domain"], "");
    EXPECT_EQ(request["store"], false);
}

TEST_F(ConnectRealKeyring, OffersAChoiceWhenSeveralNamesMatchOnATerminal) {
    script_sessions({script_reply("ok")});
    const Ran ran = run_on_terminal({"serv", "--workspace", "acme"},
                                    {{"Mais de um acesso corresponde a \"serv\"", ""},
                                     {"Shell do servidor de build (terminal, id shell)", "\x1b[B\r"}});
    EXPECT_TRUE(ran.all_shown) << describe(ran);
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, "Sessão aberta: servidor 2\n");
    EXPECT_EQ(launches("srv-2").size(), 1u);
}

TEST_F(ConnectRealKeyring, LooksForTheSessionProgramBesideTheProgramsRealFile) {
    TempDir elsewhere;
    fs::create_symlink(exe(), elsewhere.path() / "ombrivale");
    script_sessions({script_reply("ok")});
    const Ran linked =
        run_with_input(elsewhere.path() / "ombrivale", connect_args({"srv-1", "--workspace", "acme"}), "");
    EXPECT_EQ(linked.status, 0) << describe(linked);
    EXPECT_EQ(launches("srv-1").size(), 1u);

    // The build's own program has no session program beside it.
    const fs::path missing = fs::canonical(OMBRIVALE_EXE).replace_filename("ombrivale-session");
    const Ran alone = run_with_input(OMBRIVALE_EXE, connect_args({"srv-1", "--workspace", "acme"}), "");
    EXPECT_EQ(alone.status, 255) << describe(alone);
    EXPECT_EQ(alone.err, "não foi possível abrir " + missing.string() + ": No such file or directory\n");
}

}  // namespace
}  // namespace ombrivale::cli
