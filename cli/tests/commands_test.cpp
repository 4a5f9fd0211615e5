// Commands run in-process, as `main` runs them, against fakes of the system's services: a keychain
// in memory, a browser that hands its address to the stand-in browser, and a session program
// inside the test. The identity provider and the service are the stand-ins of tests/peers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dispatch.h"
#include "support/fake_browser.h"
#include "support/fake_keychain.h"
#include "support/fake_session_program.h"
#include "support/fixed_clock.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"
#include "vault/vault.h"

namespace ombrivale::cli {
namespace {

using nlohmann::json;
using testing::FakeBrowser;
using testing::FakeKeychain;
using testing::FakeSessionProgram;
using testing::FixedClock;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

// The outcome of one command run, with the exit status and the text each stream received.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// ProviderAndService supplies service_ and issuer_, which run uses as the addresses of every
// command.
class Commands : public testing::ProviderAndService {
protected:
    // Resets the service before each test, so data changed by an earlier test is not seen by the
    // next one.
    void SetUp() override { service_->call("POST", "/__control/reset"); }

    // Builds the Cli directly, so the parser is skipped and the workspace defaults to "acme". On
    // an error result, the status becomes 255 and the error's what() is appended to standard
    // error, which is why a refused keychain leaves exactly its own text there.
    Ran run(Cmd cmd, std::optional<std::string> workspace = "acme") const {
        const Cli cli{std::move(workspace), service_->base_url(), issuer_, std::move(cmd)};
        std::ostringstream out, err;
        const auto status = cli::run(cli, services_, out, err);
        return {status ? *status : 255, out.str(), status ? err.str() : err.str() + status.error().what()};
    }

    // Signs in through the fake browser and waits for the stand-in browser to finish its part.
    void sign_in() const {
        const Ran login = run(cmd::Login{});
        ASSERT_EQ(login.status, 0) << login.err;
        // Polls the browser log every 20 ms for up to 20 s, waiting for it to end in "done\n". A
        // timeout is not reported here, so later steps fail instead.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!read_file(browser_log_).ends_with("done\n") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    TempDir home_;
    // Points the configuration directory into the temporary home, so anything the commands save
    // stays inside it.
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    std::filesystem::path browser_log_ = home_.path() / "browser.log";
    ScopedEnv browser_log_env_{"OMBRIVALE_TEST_BROWSER_LOG", browser_log_.string()};
    ScopedEnv browser_jar_env_{"OMBRIVALE_TEST_BROWSER_JAR", (home_.path() / "jar.txt").string()};
    ScopedEnv browser_mode_env_{"OMBRIVALE_TEST_BROWSER", std::nullopt};
    // A session bus that does not exist: a command that reached the real keychain would fail.
    ScopedEnv no_bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
    // Each fake is held through shared_ptr so the test can inspect it after services_ receives its
    // own copy of the pointer.
    std::shared_ptr<FakeKeychain> keychain_ = std::make_shared<FakeKeychain>();
    std::shared_ptr<FakeBrowser> browser_ = std::make_shared<FakeBrowser>(testing::follow_with_stand_in_browser);
    std::shared_ptr<FakeSessionProgram> session_program_ = std::make_shared<FakeSessionProgram>();
    // Designated initializers must follow the declaration order of Services' fields.
    platform::Services services_{.keychain = keychain_,
                                 .browser = browser_,
                                 .session_program = session_program_,
                                 .clock = std::make_shared<FixedClock>()};
};

TEST_F(Commands, SignInListAndSignOutThroughTheGivenKeychainAndBrowser) {
    const Ran login = run(cmd::Login{});
    ASSERT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(login.out, "Login feito.\n");
    ASSERT_EQ(browser_->opened().size(), 1u);
    const std::string url = browser_->opened().front();
    EXPECT_TRUE(url.starts_with(issuer_ + "/protocol/openid-connect/auth?")) << url;
    EXPECT_EQ(login.err, "Abrindo o navegador para o login. Se ele não abrir, acesse:\n" + url + "\n");
    // vault::load returns a result that is dereferenced without a check. true means a session is
    // stored in the in-memory keychain.
    EXPECT_TRUE(*vault::load(*keychain_));

    const Ran listed = run(cmd::Workspace{workspace_cmd::Ls{}});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // "*" marks acme, the workspace run passes by default. labs has an empty name, so its line
    // ends in the two separating spaces.
    EXPECT_EQ(listed.out, "* acme  Acme\n  labs  \n");

    EXPECT_EQ(run(cmd::Logout{}).out, "Sessão encerrada.\n");
    EXPECT_FALSE(*vault::load(*keychain_));
    // A second logout finds no stored session and reports that there was none.
    EXPECT_EQ(run(cmd::Logout{}).out, "Você não estava logado.\n");
}

TEST_F(Commands, AKeychainThatRefusesFailsTheCommandWithItsText) {
    // The expected standard error is exactly the refusal text, with no newline, because run
    // appends the error's what() unchanged.
    keychain_->refuse_with("cofre trancado");
    const Ran listed = run(cmd::Ls{});
    EXPECT_EQ(listed.status, 255);
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, "cofre trancado");
}

TEST_F(Commands, ConnectHandsTheSessionProgramTheRequestAndFollowsItsFirstReply) {
    sign_in();
    struct Case {
        const char* name;
        std::string reply;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"opened", R"({"logon":"ok"})", 0, "Sessão aberta: Área de trabalho Windows\n", ""},
        {"refused without a terminal to ask on", R"({"logon":"credential_rejected"})", 255, "",
         "O servidor recusou a credencial."},
        {"failed with the program's message", R"({"logon":"error","message":"host fora do ar"})", 255, "",
         "host fora do ar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program per case makes starts() count only this case. services_ holds its own
        // pointer, so it has to be reassigned as well.
        session_program_ = std::make_shared<FakeSessionProgram>();
        session_program_->script({{c.reply}});
        services_.session_program = session_program_;

        const Ran connected = run(cmd::Connect{"win-desk", std::nullopt, false, std::nullopt});
        EXPECT_EQ(connected.status, c.status);
        EXPECT_EQ(connected.out, c.out);
        EXPECT_EQ(connected.err, c.err);

        const auto starts = session_program_->starts();
        ASSERT_EQ(starts.size(), 1u);
        // The API address gains a trailing "/", and "acme" comes from run's default workspace.
        EXPECT_EQ(starts[0].args,
                  (std::vector<std::string>{"--api-url", service_->base_url() + "/", "--issuer", issuer_, "--workspace",
                                            "acme", "--connection", "win-desk"}));
        // The request handed to the program is JSON text. It must name the credential and carry a
        // grant for the same issuer the command used.
        const json request = json::parse(starts[0].request);
        EXPECT_EQ(request["credentialId"], "cred-1");
        EXPECT_EQ(request["grant"]["issuer"], issuer_);
    }
}

}  // namespace
}  // namespace ombrivale::cli
