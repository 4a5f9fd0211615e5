/*
 * Checks the account listings in two ways. First, the functions that print accesses and workspaces
 * are called directly and their whole output compared. Then the built `ombrivale` executable is
 * run as a child process against a test identity provider and service, with the session's Secret
 * Service as keyring. The fixture gives each test its own HOME and config folder, clears the vault
 * and resets the service first, and clears the vault again after. The process tests cover login,
 * workspace choice, listing, logout, interrupts during renewal, a read-only data folder and a
 * broken libcurl, each with exact status and output.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/listing.h"
#include "platform/keychain.h"
#include "support/program_run.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"
#include "support/wait.h"
#include "vault/vault.h"

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ProgramRun;
using testing::read_file;
using testing::run_program;
using testing::ScopedEnv;
using testing::TempDir;

// Returns the whole table as one string, header included, so each case checks layout and escaping
// in a single comparison.
std::string table_of(const std::vector<api::Access>& accesses) {
    std::ostringstream out;
    print_accesses(accesses, out);
    return out.str();
}

// Widths count characters as shown, not bytes. In the second case the name column is 20 + 2 = 22
// wide, set by "Servidor de arquivos", so "Ação" (4 characters, 6 bytes) gets 18 spaces. The kind
// column is 9 + 2 = 11, set by "aplicação", so "terminal" gets 3 spaces. In every case the status
// column is 14 wide ("Indisponível", 12, plus 2), and the first three columns hold the favourite
// star.
TEST(AccessTable, ColumnsCountCharactersAndTheLongestTextWidensEveryLine) {
    // An escape counts as the text it shows. The forged name in the fourth case becomes 28
    // characters, so "NOME" is followed by 26 spaces (28 + 2 = 30), and "Ação\t" shows as 6
    // characters padded with 24. In the last case U+202E, U+200B and U+2066 each show as a
    // 6-character escape, while the right-to-left letter after U+200F stays as it is.
    struct Case {
        const char* name;
        std::vector<api::Access> accesses;
        std::string table;
    } cases[] = {
        {"empty catalog: header alone, both widths 4", {}, "   NOME  TIPO  STATUS        ID\n"},
        {"accented name of 4 characters, 20-character name, both availability words",
         {api::Access{.id = "a1",
                      .name = "Ação",
                      .type = api::ConnectionKind::Terminal,
                      .online = true,
                      .favorite = true},
          api::Access{.id = "b2", .name = "Servidor de arquivos", .type = api::ConnectionKind::App}},
         "   NOME                  TIPO       STATUS        ID\n"
         "★  Ação                  terminal   Disponível    a1\n"
         "   Servidor de arquivos  aplicação  Indisponível  b2\n"},
        {"short names keep the minimum name width; the desktop label sets the kind width",
         {api::Access{.id = "x", .name = "PC", .type = api::ConnectionKind::Desktop, .online = true}},
         "   NOME  TIPO              STATUS        ID\n"
         "   PC    área de trabalho  Disponível    x\n"},
        {"control characters cannot retitle, clear or forge a row: they show as escapes, counted as shown",
         {api::Access{.id = "i\x1b[2J",
                      .name = "a\x1b]0;t\x07\rb\n★  forjado",
                      .type = api::ConnectionKind::Terminal,
                      .online = true},
          api::Access{.id = "x", .name = "Ação\t", .type = api::ConnectionKind::Terminal, .online = true}},
         "   NOME" + std::string(26, ' ') +
             "TIPO      STATUS        ID\n"
             "   a\\x1b]0;t\\x07\\rb\\n★  forjado  terminal  Disponível    i\\x1b[2J\n"
             "   Ação\\t" +
             std::string(24, ' ') + "terminal  Disponível    x\n"},
        {"direction controls and marks cannot reorder the row, zero-width characters hide nothing",
         {api::Access{.id = "i\u2066", .name = "fdp.exe\u202E\u200B", .type = api::ConnectionKind::App},
          api::Access{.id = "x", .name = "\u200F\u05D0", .type = api::ConnectionKind::App}},
         "   NOME                 TIPO       STATUS        ID\n"
         "   fdp.exe\\u202e\\u200b  aplicação  Indisponível  i\\u2066\n"
         "   \\u200f\u05D0" +
             std::string(14, ' ') + "aplicação  Indisponível  x\n"},
    };
    // SCOPED_TRACE labels any mismatch with its case name, since all cases share one assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table_of(c.accesses), c.table);
    }
}

std::string json_of(const std::vector<api::Access>& accesses) {
    std::ostringstream out;
    print_accesses_json(accesses, "acme", out);
    return out.str();
}

// Keys come in one fixed order whether their values are present or not. A missing platform,
// credential or category prints as null, a credential without a domain prints "domain":"", and
// icon_url never appears. The id srv.1 gets a null link while win-1 gets one. An empty list still
// prints a full line: "[]" and a newline.
TEST(AccessJson, KeysInOrderWithNullsForWhatIsAbsentAndALinkOnlyForValidIds) {
    auto bare = api::Access{.id = "srv.1", .name = "Sem \"nada\" \\\t\x01", .type = api::ConnectionKind::Terminal};
    auto full = api::Access{.id = "win-1",
                            .name = "Área",
                            .type = api::ConnectionKind::Desktop,
                            .online = true,
                            .favorite = true};
    full.platform = "windows";
    full.credential = api::CredentialRef{.id = "c1", .username = "ana"};
    full.category = api::CategoryRef{.id = "cat", .name = "Finanças", .position = -3};
    full.icon_url = "/icon";  // never part of the output

    EXPECT_EQ(json_of({full, bare}),
              R"([{"id":"win-1","name":"Área","type":"rdp","platform":"windows","online":true,"favorite":true,)"
              R"("credential":{"id":"c1","username":"ana","domain":""},)"
              R"("category":{"id":"cat","name":"Finanças","position":-3},"link":"ombrivale://connect/acme/win-1"},)"
              R"({"id":"srv.1","name":"Sem \"nada\" \\\t\u0001","type":"terminal","platform":null,"online":false,)"
              R"("favorite":false,"credential":null,"category":null,"link":null}])"
              "\n");
    EXPECT_EQ(json_of({}), "[]\n");
}

// DEL and the C1 range, which JSON itself lets through; U+009B is a terminal's CSI.
const std::string controls =
    "\xc2\x9b"
    "2J\x7f";

// The same escaping reaches every string, including the nested credential and category fields; an
// id that holds these characters also gets no link.
TEST(AccessJson, EveryTextHasTheControlCharactersJsonLetsThroughEscaped) {
    auto access = api::Access{.id = "x" + controls, .name = controls, .type = api::ConnectionKind::App};
    access.platform = controls;
    access.credential = api::CredentialRef{.id = controls, .username = controls, .domain = controls};
    access.category = api::CategoryRef{.id = controls, .name = controls, .position = 1};
    EXPECT_EQ(json_of({access}),
              R"([{"id":"x\u009b2J\u007f","name":"\u009b2J\u007f","type":"app","platform":"\u009b2J\u007f",)"
              R"("online":false,"favorite":false,)"
              R"("credential":{"id":"\u009b2J\u007f","username":"\u009b2J\u007f","domain":"\u009b2J\u007f"},)"
              R"("category":{"id":"\u009b2J\u007f","name":"\u009b2J\u007f","position":1},"link":null}])"
              "\n");
}

// The mark matches the alias byte for byte, so "ACME" marks nothing. The alias column is as wide
// as the longest alias plus two, which leaves "labs" followed by two trailing spaces when its name
// is null. The JSON line carries no newline of its own, unlike the access JSON.
TEST(WorkspaceListing, MarksOnlyTheWorkspaceNamedByteForByte) {
    const std::vector<api::Workspace> listed = {{.alias = "acme", .name = "Acme", .workspace_provisioned = true},
                                                {.alias = "labs", .name = std::nullopt, .workspace_provisioned = true}};
    struct Case {
        const char* name;
        std::optional<std::string> marked;
        std::string lines;
        std::string json;
    } cases[] = {
        {"marked", "labs", "  acme  Acme\n* labs  \n",
         R"([{"alias":"acme","name":"Acme","current":false},{"alias":"labs","name":null,"current":true}])"},
        {"none", std::nullopt, "  acme  Acme\n  labs  \n",
         R"([{"alias":"acme","name":"Acme","current":false},{"alias":"labs","name":null,"current":false}])"},
        {"other case", "ACME", "  acme  Acme\n  labs  \n",
         R"([{"alias":"acme","name":"Acme","current":false},{"alias":"labs","name":null,"current":false}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        print_workspaces(listed, c.marked, out);
        EXPECT_EQ(out.str(), c.lines);
        EXPECT_EQ(workspaces_json_line(listed, c.marked), c.json);
    }
    // The carriage return and line feed in the name are escaped, so the name cannot start a forged
    // "* " line of its own.
    std::ostringstream hostile;
    print_workspaces({{.alias = "a\x1b[2J", .name = "N\r\n* forjado", .workspace_provisioned = true}}, std::nullopt,
                     hostile);
    EXPECT_EQ(hostile.str(), "  a\\x1b[2J  N\\r\\n* forjado\n");
    std::ostringstream reordering;
    print_workspaces({{.alias = "a\u202E", .name = "\u2067N\u200D", .workspace_provisioned = true}}, std::nullopt,
                     reordering);
    EXPECT_EQ(reordering.str(), "  a\\u202e  \\u2067N\\u200d\n");
    // The workspace JSON escapes DEL and the C1 character as well.
    EXPECT_EQ(workspaces_json_line({{.alias = controls, .name = controls, .workspace_provisioned = true}},
                                   std::nullopt),
              R"([{"alias":"\u009b2J\u007f","name":"\u009b2J\u007f","current":false}])");

    // An empty list prints nothing at all, not even a header, even when an alias is marked.
    std::ostringstream empty;
    print_workspaces({}, "acme", empty);
    EXPECT_EQ(empty.str(), "");
}

// ---- the real program against the stand-ins ----

constexpr const char* not_logged_in = "Você não está logado. Rode `ombrivale login`.\n";

// The real `ombrivale` against the stand-in provider and service (which accepts only tokens the
// provider issued), the stand-in browser first on PATH and the session's real Secret Service.
// Each test has its own HOME (browser profile) and data directory, and starts with an empty vault.
class AccountRealKeyring : public testing::ProviderAndService {
protected:
    // Fails at once without a D-Bus session, because the Secret Service is reached over it. The
    // vault is cleared and the service's control state reset before each test, so no login or
    // fixture carries over from an earlier one.
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
            << "no D-Bus session: run the tests inside scripts/with-keyring";
        keychain_ = platform::secret_service_keychain();
        ASSERT_TRUE(vault::clear(*keychain_));
        service_->call("POST", "/__control/reset");
        service_->call("POST", "/__control/tokens", json{{"tokens", json::array()}});
    }
    // keychain_ is null when SetUp stopped at its first assertion, hence the check.
    void TearDown() override {
        if (keychain_) (void)vault::clear(*keychain_);
    }

    // The third argument is the folder for the run's output; tests pass the home folder, which is
    // where the interrupt test reads the running program's "stderr" file back.
    ProgramRun ombrivale(const std::vector<std::string>& args) const {
        return run_program(OMBRIVALE_EXE, args, home_.path());
    }

    void sign_in() const {
        const auto login = ombrivale({"login"});
        ASSERT_EQ(login.status, 0) << login.err;
        ASSERT_EQ(login.out, "Login feito.\n");
    }

    // A missing or empty state.json, a missing key and a null value all read as no stored
    // workspace; only a string counts.
    std::optional<std::string> current_workspace_on_disk() const {
        const std::string text = read_file(config_home_ / "ombrivale" / "state.json");
        if (text.empty()) return std::nullopt;
        const json state = json::parse(text);
        if (!state.contains("workspace") || state["workspace"].is_null()) return std::nullopt;
        return state["workspace"].get<std::string>();
    }

    // Replaces the service's context fixture. Each organization entry carries an alias and
    // workspaceProvisioned, and only provisioned ones are used, as the single-workspace test
    // shows.
    static void set_workspaces(const json& organizations) {
        service_->call("POST", "/__control/fixture",
                       json{{"context",
                             {{"user", {{"name", "Ana"}, {"email", "ana@example.com"}}},
                              {"organizations", organizations}}}});
    }

    TempDir home_;
    // Declared after home_ because members are initialised in declaration order, and this one
    // reads home_.path().
    fs::path config_home_ = home_.path() / "config";
    ScopedEnv home_env_{"HOME", home_.path().string()};
    ScopedEnv config_env_{"XDG_CONFIG_HOME", config_home_.string()};
    ScopedEnv path_env_{"PATH", testing::path_with_stand_ins()};
    // These two variables are cleared for every test; the test with a replacing login sets the jar
    // again in its own scope.
    ScopedEnv browser_mode_{"OMBRIVALE_TEST_BROWSER", std::nullopt};
    ScopedEnv browser_jar_{"OMBRIVALE_TEST_BROWSER_JAR", std::nullopt};
    // service_ and issuer_ come from the base class, so every run talks to the test service and
    // provider.
    ScopedEnv api_env_{"OMBRIVALE_API_URL", service_->base_url()};
    ScopedEnv issuer_env_{"OMBRIVALE_ISSUER", issuer_};
    std::unique_ptr<platform::Keychain> keychain_;
};

// With no stored login, every listing command exits 255 with an empty stdout and the same stderr
// line, and none of them sends a request: the service's request log stays "[]". A logout then
// succeeds with 0 and says nobody was logged in.
TEST_F(AccountRealKeyring, WithoutALoginEveryListingAsksForOne) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"ls"},
                                                                                      {"ls", "--json"},
                                                                                      {"workspace", "ls"},
                                                                                      {"workspace", "use", "acme"}}) {
        // Front plus back gives "ls ls", "ls --json", "workspace ls" and "workspace acme", which
        // is enough to tell the four cases apart.
        SCOPED_TRACE(args.front() + " " + args.back());
        const auto outcome = ombrivale(args);
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, not_logged_in);
    }
    const auto logout = ombrivale({"logout"});
    EXPECT_EQ(logout.status, 0);
    EXPECT_EQ(logout.out, "Você não estava logado.\n");
    EXPECT_EQ(service_->call("GET", "/__control/requests"), "[]");
}

TEST_F(AccountRealKeyring, SignInPickAWorkspaceListAndSignOut) {
    const auto login = ombrivale({"login"});
    ASSERT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(login.out, "Login feito.\n");
    const std::string notice = "Abrindo o navegador para o login. Se ele não abrir, acesse:\n";
    EXPECT_TRUE(login.err.starts_with(notice + issuer_ + "/protocol/openid-connect/auth?")) << login.err;
    EXPECT_TRUE(login.err.ends_with("\n"));
    // stderr holds exactly two lines: the notice and the provider's authorisation URL.
    EXPECT_EQ(std::count(login.err.begin(), login.err.end(), '\n'), 2);

    EXPECT_EQ(ombrivale({"workspace", "ls"}).out, "  acme  Acme\n  labs  \n");
    // With two workspaces and none stored, ls has no way to choose, so it fails and points at
    // workspace use.
    const auto ambiguous = ombrivale({"ls"});
    EXPECT_EQ(ambiguous.status, 255);
    EXPECT_EQ(ambiguous.out, "");
    EXPECT_EQ(ambiguous.err,
              "Escolha o workspace com `ombrivale workspace use <alias>` (veja `ombrivale workspace ls`).\n");

    const auto use = ombrivale({"workspace", "use", "acme"});
    EXPECT_EQ(use.status, 0) << use.err;
    EXPECT_EQ(use.out, "Workspace atual: acme\n");
    EXPECT_EQ(current_workspace_on_disk(), "acme");

    // Aliases compare byte for byte, and the failed use leaves the stored alias untouched.
    const auto wrong_case = ombrivale({"workspace", "use", "ACME"});
    EXPECT_EQ(wrong_case.status, 255);
    EXPECT_EQ(wrong_case.err, "Workspace \"ACME\" não encontrado. Veja `ombrivale workspace ls`.\n");
    EXPECT_EQ(current_workspace_on_disk(), "acme");

    // --workspace is read on either side of the subcommand and marks the listed alias it names, or
    // none for beta. It never changes the stored workspace, as the check after the loop confirms.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"stored one marked", {"workspace", "ls"}, "* acme  Acme\n  labs  \n"},
        {"--workspace before the subcommand", {"--workspace", "labs", "workspace", "ls"}, "  acme  Acme\n* labs  \n"},
        {"--workspace after it", {"workspace", "ls", "--workspace", "labs"}, "  acme  Acme\n* labs  \n"},
        {"--workspace not listed", {"workspace", "ls", "--workspace", "beta"}, "  acme  Acme\n  labs  \n"},
        {"json",
         {"workspace", "ls", "--json"},
         R"([{"alias":"acme","name":"Acme","current":true},{"alias":"labs","name":null,"current":false}])"
         "\n"},
        {"table of the stored workspace",
         {"ls"},
         "   NOME                      TIPO              STATUS        ID\n"
         "★  Área de trabalho Windows  área de trabalho  Disponível    win-desk\n"
         "   ERP Contábil              aplicação         Disponível    erp-app\n"
         "   Servidor Linux            terminal          Disponível    srv-linux\n"
         "★  Banco de dados            terminal          Indisponível  ssh-db\n"
         "   Estação antiga            área de trabalho  Indisponível  old-desk\n"},
        {"json of another workspace, this command only",
         {"ls", "--json", "--workspace", "labs"},
         R"([{"id":"lab-1","name":"Laboratório de IA","type":"rdp","platform":null,"online":true,"favorite":false,)"
         R"("credential":null,"category":{"id":"cat-lab","name":"Pesquisa","position":0},)"
         R"("link":"ombrivale://connect/labs/lab-1"},)"
         R"({"id":"lab-app","name":"Análise de dados","type":"app","platform":null,"online":true,"favorite":false,)"
         R"("credential":null,"category":null,"link":"ombrivale://connect/labs/lab-app"}])"
         "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = ombrivale(c.args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, "");
    }
    EXPECT_EQ(current_workspace_on_disk(), "acme");

    // Every link joins the stored workspace alias and the access id.
    const auto listing = json::parse(ombrivale({"ls", "--json"}).out);
    ASSERT_EQ(listing.size(), 5u);
    for (const auto& item : listing)
        EXPECT_EQ(item["link"], "ombrivale://connect/acme/" + item["id"].get<std::string>());

    // A second logout finds nothing to end, and listings go back to asking for a login.
    const auto logout = ombrivale({"logout"});
    EXPECT_EQ(logout.status, 0) << logout.err;
    EXPECT_EQ(logout.out, "Sessão encerrada.\n");
    EXPECT_EQ(ombrivale({"logout"}).out, "Você não estava logado.\n");
    EXPECT_EQ(ombrivale({"ls"}).err, not_logged_in);
}

// Revoking the grants at the provider makes the stored refresh token useless, so the next command
// fails at renewal with the expired-session text.
TEST_F(AccountRealKeyring, ALoginTheProviderEndedMustBeRenewed) {
    sign_in();
    idp_->call("POST", "/__control/revoke-grants");
    const auto outcome = ombrivale({"workspace", "ls"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Sua sessão expirou ou foi encerrada. Rode `ombrivale login` para entrar de novo.\n");
}

// The local login is deleted even though the provider refused to end the session: status 0, the
// usual stdout line, and a warning on stderr.
TEST_F(AccountRealKeyring, ALogoutTheProviderRefusesStillRemovesTheLoginAndSaysSo) {
    sign_in();
    idp_->call("POST", "/__control/revoke-grants");
    const auto logout = ombrivale({"logout"});
    EXPECT_EQ(logout.status, 0);
    EXPECT_EQ(logout.out, "Sessão encerrada.\n");
    EXPECT_EQ(logout.err,
              "Aviso: o Keycloak não confirmou o fim da sessão no servidor; o login foi apagado deste computador.\n");
    EXPECT_EQ(ombrivale({"logout"}).out, "Você não estava logado.\n");
}

// login.lock is replaced by a folder so it cannot be opened. Logout still works without it. ls
// fails on the lock even with no login stored, before it gets to report the missing login, and
// login fails before any browser opens. The final logout shows that the failed login saved
// nothing.
TEST_F(AccountRealKeyring, ABrokenLockFileStopsALoginBeforeTheBrowserButNotALogout) {
    const fs::path lock = config_home_ / "ombrivale" / "login.lock";
    const std::string refusal = "não foi possível abrir a trava de login " + lock.string() + ": Is a directory\n";
    sign_in();
    fs::remove(lock);
    fs::create_directory(lock);

    const auto logout = ombrivale({"logout"});
    EXPECT_EQ(logout.status, 0) << logout.err;
    EXPECT_EQ(logout.out, "Sessão encerrada.\n");
    EXPECT_EQ(logout.err, "");
    EXPECT_EQ(ombrivale({"ls"}).err, refusal);

    const auto login = ombrivale({"login"});
    EXPECT_EQ(login.status, 255);
    EXPECT_EQ(login.out, "");
    EXPECT_EQ(login.err, refusal);
    EXPECT_EQ(ombrivale({"logout"}).out, "Você não estava logado.\n");
}

// With no stored workspace, a single provisioned workspace is used without being written to
// state.json; beta, not provisioned, does not count. With no workspace at all the command fails
// with 255.
TEST_F(AccountRealKeyring, WithoutAStoredWorkspaceOnlyASingleOneIsTaken) {
    sign_in();
    struct Case {
        const char* name;
        json organizations;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"one ready workspace is used, not saved",
         json::array({{{"alias", "beta"}, {"workspaceProvisioned", false}},
                      {{"alias", "labs"}, {"workspaceProvisioned", true}}}),
         0,
         "   NOME               TIPO              STATUS        ID\n"
         "   Laboratório de IA  área de trabalho  Disponível    lab-1\n"
         "   Análise de dados   aplicação         Disponível    lab-app\n",
         ""},
        {"none", json::array(), 255, "",
         "Você não tem workspace no Ombrivale. Peça acesso a quem administra a sua organização.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_workspaces(c.organizations);
        const auto outcome = ombrivale({"ls"});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(current_workspace_on_disk(), std::nullopt);
    }
}

// The alias chosen is the service's, repeated back on the terminal as every text of the service is.
TEST_F(AccountRealKeyring, TheWorkspaceChosenIsRepeatedWithNothingATerminalWouldAct) {
    sign_in();
    // The alias mixes a right-to-left override with a terminal title sequence. workspace use
    // accepts it because the service lists it, and echoes it with both escaped.
    const std::string alias = "acme\u202e\x1b]0;x\x07";
    set_workspaces(json::array({{{"alias", alias}, {"workspaceProvisioned", true}}}));
    const auto use = ombrivale({"workspace", "use", alias});
    EXPECT_EQ(use.status, 0) << use.err;
    EXPECT_EQ(use.out, "Workspace atual: acme\\u202e\\x1b]0;x\\x07\n");
}

// An alias that cannot be a URL path segment is refused as invalid, and an unknown one as not
// found. In both cases stdout stays empty, because the failure comes before any printing.
TEST_F(AccountRealKeyring, AWrongWorkspaceFailsInTheCatalogCallBeforeAnyOutput) {
    sign_in();
    struct Case {
        const char* name;
        const char* alias;
        std::string err;
    } cases[] = {
        {"not a path segment", "a b", "Workspace inválido: \"a b\".\n"},
        {"unknown", "zzz", "Workspace \"zzz\" não encontrado ou sem acesso.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = ombrivale({"ls", "--json", "--workspace", c.alias});
        EXPECT_EQ(outcome.status, 255);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
    }
}

// The provider spends the stored refresh token as it answers a renewal: an interrupt that comes
// while the answer is on its way waits until the new token is saved, then ends the program as it
// would have.
TEST_F(AccountRealKeyring, AnInterruptDuringARenewalEndsTheProgramOnlyOnceTheNewTokenIsSaved) {
    sign_in();
    // Each signal runs the same steps: the provider's answer is held, the listing's renewal
    // request is left waiting, the signal is sent while it waits, and then the answer is released.
    // The program must die of that very signal with nothing on stdout, and the next listing must
    // succeed, which holds only if the new refresh token was saved before the exit.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        testing::HeldProviderAnswers held(*idp_);
        testing::StartedProgram listing(OMBRIVALE_EXE, {"ls", "--workspace", "acme"}, home_.path());
        ASSERT_TRUE(held.one_waits());
        listing.send(signal);
        held.release();
        const auto ended = listing.finish();
        EXPECT_EQ(ended.signal, signal) << testing::describe(ended);
        EXPECT_EQ(ended.out, "");
        // A spent token would be refused (and its grant ended).
        const auto next = ombrivale({"ls", "--workspace", "acme"});
        EXPECT_EQ(next.status, 0) << testing::describe(next);
    }
}

// Printed once on stderr when the first interrupt arrives during a renewal.
constexpr std::string_view held_notice =
    "Aguarde: salvando a sessão renovada antes de sair. Outro Ctrl-C sai na hora, mas aí o login se perde.\n";

// A provider that does not answer: the first interrupt waits, and says so once; a second one ends
// the program at once, cutting the renewal short, as the user chose.
TEST_F(AccountRealKeyring, ASecondInterruptDuringARenewalEndsTheProgramAtOnce) {
    sign_in();
    testing::HeldProviderAnswers held(*idp_);
    testing::StartedProgram listing(OMBRIVALE_EXE, {"ls", "--workspace", "acme"}, home_.path());
    ASSERT_TRUE(held.one_waits());
    listing.send(SIGINT);
    // Polls the run's stderr file until it equals the notice exactly, so the second SIGINT arrives
    // only after the first was handled. The log must then hold the warning about the renewal that
    // was cut short.
    ASSERT_TRUE(testing::wait_until([&] { return read_file(home_.path() / "stderr") == held_notice; }))
        << read_file(home_.path() / "stderr");
    listing.send(SIGINT);
    const auto ended = listing.finish();
    EXPECT_EQ(ended.signal, SIGINT) << testing::describe(ended);
    EXPECT_EQ(ended.err, held_notice);
    EXPECT_NE(read_file(config_home_ / "ombrivale" / "ombrivale.log")
                  .find("WARN ombrivale_core::platform: o programa foi interrompido no meio da renovação da sessão"),
              std::string::npos);
}

// What a login needs besides the browser is checked before the browser opens, not after the user
// signed in there.
TEST_F(AccountRealKeyring, ALoginThatCouldNotBeStoredFailsBeforeTheBrowserOpens) {
    const TempDir libraries;
    // A file named libcurl.so.4 that is not a library makes loading it fail.
    std::ofstream(libraries.path() / "libcurl.so.4") << "not a library";
    struct Case {
        const char* name;
        const char* variable;
        std::string value;
        std::string failure;
    } cases[] = {
        {"no keyring", "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", "falha no chaveiro do sistema: "},
        {"a libcurl that cannot be opened", "LD_LIBRARY_PATH", libraries.path().string(),
         "não foi possível carregar libcurl.so.4: " + libraries.path().string()},
    };
    // The test browser writes this log when it runs, so its absence after each case shows the
    // browser never opened.
    const fs::path browser_log = home_.path() / "browser.log";
    const ScopedEnv browser_log_env("OMBRIVALE_TEST_BROWSER_LOG", browser_log.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case breaks one thing, and only for its own iteration, since this ScopedEnv lives
        // inside the loop body.
        const ScopedEnv broken(c.variable, c.value);
        // In the background: a login that went on to the browser would wait for it without end.
        testing::StartedProgram started(OMBRIVALE_EXE, {"login"}, home_.path());
        const auto login = started.finish();
        EXPECT_EQ(login.status, 255);
        EXPECT_EQ(login.out, "");
        EXPECT_TRUE(login.err.starts_with(c.failure)) << login.err;
        EXPECT_FALSE(fs::exists(browser_log));
    }
}

// A login from another browser ends the stored login's session before it saves its own: an
// interrupt that comes while the provider answers that logout waits until the new login is saved,
// where the vault had kept the ended login and the user was signed out.
TEST_F(AccountRealKeyring, AnInterruptWhileALoginReplacesAnotherEndsTheProgramOnlyOnceTheNewLoginIsSaved) {
    sign_in();
    // Another browser jar makes this login come from a different browser, so it replaces the
    // stored login instead of reusing it.
    const ScopedEnv other_browser{"OMBRIVALE_TEST_BROWSER_JAR", (home_.path() / "other-browser.txt").string()};
    // The code's exchange goes out; the older session's logout waits.
    testing::HeldProviderAnswers held(*idp_, 1);
    testing::StartedProgram login(OMBRIVALE_EXE, {"login"}, home_.path());
    ASSERT_TRUE(held.one_waits());
    login.send(SIGINT);
    held.release();
    const auto ended = login.finish();
    // Dying of SIGINT is expected. The next listing succeeding shows that the new login was saved,
    // not the ended one.
    EXPECT_EQ(ended.signal, SIGINT) << testing::describe(ended);
    const auto next = ombrivale({"ls", "--workspace", "acme"});
    EXPECT_EQ(next.status, 0) << testing::describe(next);
}

// The data folder read-only while the program runs. A folder's mode takes writing away from a user,
// but not from the superuser: for one, the program runs where the folder is mounted read-only, in a
// mount namespace of its own.
class ReadOnlyFolder {
public:
    // For a user other than root, the folder's mode removes writing at once. For root, running
    // /bin/true in a throwaway namespace first shows whether unshare works here, and usable_ keeps
    // the answer.
    explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
            usable_ = true;
            return;
        }
        const TempDir probe;
        usable_ = run_program("/usr/bin/unshare", wrapped(probe.path(), {"/bin/true"}), probe.path()).status == 0;
    }
    // Gives the owner full access back whether or not the constructor changed the mode; the next
    // loop pass needs this to delete login.lock.
    ~ReadOnlyFolder() { fs::permissions(folder_, fs::perms::owner_all); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False where the system lends the superuser no mount namespace.
    bool usable() const { return usable_; }

    // Outside root, the folder's mode already blocks writes. As root the program runs under
    // unshare, so the read-only mount exists only for that one run.
    ProgramRun run(const std::vector<std::string>& args, const fs::path& output_folder) const {
        if (::geteuid() != 0) return run_program(OMBRIVALE_EXE, args, output_folder);
        std::vector<std::string> command{OMBRIVALE_EXE};
        command.insert(command.end(), args.begin(), args.end());
        return run_program("/usr/bin/unshare", wrapped(folder_, command), output_folder);
    }

private:
    // Builds the unshare arguments: a new mount namespace with private propagation so the mount
    // does not leak back, then sh -c with $0 as "sh" and $1 as the folder. The script bind-mounts
    // the folder read-only over itself, shifts the folder off and execs the remaining words as the
    // command.
    static std::vector<std::string> wrapped(const fs::path& folder, const std::vector<std::string>& command) {
        std::vector<std::string> words{"--mount", "--propagation",
                                       "private", "sh",
                                       "-c",      R"(mount --bind -o ro "$1" "$1" && shift && exec "$@")",
                                       "sh",      folder.string()};
        words.insert(words.end(), command.begin(), command.end());
        return words;
    }

    fs::path folder_;
    bool usable_ = false;
};

// A data folder that takes no change still lists, renews the login (whose lock file it cannot
// make), signs out and in; only what must be written there fails.
TEST_F(AccountRealKeyring, AReadOnlyDataFolderStillListsAndSignsInAndOut) {
    sign_in();
    const fs::path folder = config_home_ / "ombrivale";
    // Removing the log first means its absence at the end shows that no read-only run wrote one.
    fs::remove(folder / "ombrivale.log");
    const std::string table_head = "   NOME                      TIPO              STATUS        ID\n";
    // Each pass builds a new ReadOnlyFolder after the previous one gave the mode back, so the
    // second pass can delete login.lock before the folder turns read-only again.
    for (const bool lock_file_made : {true, false}) {
        SCOPED_TRACE(lock_file_made ? "a lock file made earlier" : "no lock file");
        if (!lock_file_made) fs::remove(folder / "login.lock");
        const ReadOnlyFolder read_only(folder);
        // GTEST_SKIP returns from the test body, so the skip covers both passes.
        if (!read_only.usable()) GTEST_SKIP() << "no mount namespace for the superuser here";
        const auto run = [&](const std::vector<std::string>& args) { return read_only.run(args, home_.path()); };

        const auto listing = run({"ls", "--workspace", "acme"});
        EXPECT_EQ(listing.status, 0) << testing::describe(listing);
        EXPECT_TRUE(listing.out.starts_with(table_head)) << listing.out;
        const auto workspaces = run({"workspace", "ls"});
        EXPECT_EQ(workspaces.status, 0) << testing::describe(workspaces);
        EXPECT_EQ(workspaces.out, "  acme  Acme\n  labs  \n");

        // Choosing a workspace must write state.json, so it is the one command expected to fail
        // here, and its error names that file.
        const auto use = run({"workspace", "use", "acme"});
        EXPECT_EQ(use.status, 255);
        EXPECT_EQ(use.out, "");
        EXPECT_NE(use.err.find("state.json"), std::string::npos) << use.err;

        const auto logout = run({"logout"});
        EXPECT_EQ(logout.status, 0) << testing::describe(logout);
        EXPECT_EQ(logout.out, "Sessão encerrada.\n");
        const auto login = run({"login"});
        EXPECT_EQ(login.status, 0) << testing::describe(login);
        EXPECT_EQ(login.out, "Login feito.\n");
    }
    // Neither a lock file nor a log appeared, not even during the renewal and login runs that
    // could not make one.
    EXPECT_FALSE(fs::exists(folder / "login.lock"));
    EXPECT_FALSE(fs::exists(folder / "ombrivale.log"));
}

// libcurl is opened at the first request: when that fails no request was sent, and the loader's
// own words say what is broken, not the provider's silence.
TEST_F(AccountRealKeyring, ALibcurlThatCannotBeOpenedIsReportedInTheLoadersWords) {
    // sign_in runs before LD_LIBRARY_PATH changes, so only the listing meets the broken library.
    // Its message starts with the loader's words and the library folder.
    sign_in();
    const TempDir libraries;
    std::ofstream(libraries.path() / "libcurl.so.4") << "not a library";
    const ScopedEnv library_path("LD_LIBRARY_PATH", libraries.path().string());
    const auto outcome = ombrivale({"ls", "--workspace", "acme"});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("não foi possível carregar libcurl.so.4: " + libraries.path().string()))
        << outcome.err;
}

}  // namespace
}  // namespace ombrivale::cli
