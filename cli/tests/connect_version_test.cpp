#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/peer_process.h"
#include "support/program_run.h"
#include "support/temp_env.h"
#include "version.h"

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Ran = ombrivale::testing::ProgramRun;
using ombrivale::testing::run_program;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::StandInService;
using ombrivale::testing::TempDir;

const std::string outdated =
    "Esta versão do ombrivale está desatualizada (mínima: v0.8.0). Atualize antes de conectar.\n";

// The version gate needs neither a login nor a workspace: it comes before both.
class ConnectVersionGate : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service_ = new StandInService(); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override { service_->reset(); }

    static void require_minimum(const std::string& version) {
        service_->set_fixture({{"version", {{"minVersion", version}, {"platforms", json::object()}}}});
    }
    static std::size_t version_requests() {
        std::size_t count = 0;
        for (const auto& request : service_->requests()) count += request.path == "/api/desktop/version";
        return count;
    }
    Ran run(std::vector<std::string> args) const {
        args.insert(args.begin(), "connect");
        return run_program(OMBRIVALE_EXE, args, home_.path());
    }
    fs::path cache_file() const { return home_.path() / "config" / "ombrivale" / "update-check.json"; }

    static StandInService* service_;
    TempDir home_;
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv api_env_{"OMBRIVALE_API_URL", service_->base_url()};
    ScopedEnv issuer_env_{"OMBRIVALE_ISSUER", "http://127.0.0.1:9/realms/test"};
};

StandInService* ConnectVersionGate::service_ = nullptr;

TEST_F(ConnectVersionGate, RefusesAnOutdatedProgramEvenLoggedOut) {
    require_minimum("v0.8.0");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {"a query", {"srv-1", "--workspace", "acme"}, outdated},
        {"a link, before it is checked", {"ombrivale://connect/acme"}, outdated},
        {"a command for a terminal", {"shell", "-c", "ls"}, outdated},
        {"an empty command is refused first", {"shell", "-c", ""}, "O comando de -c não pode ser vazio.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run(c.args);
        EXPECT_EQ(ran.status, 255);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(ran.err, c.err);
    }
    EXPECT_EQ(version_requests(), 1u) << "later runs did not use the cache";
}

TEST_F(ConnectVersionGate, LetsACurrentProgramOnAndKeepsTheAnswerForLaterRuns) {
    require_minimum(std::string(ombrivale::program_version));
    const Ran current = run({"srv-1", "--workspace", "acme"});
    EXPECT_EQ(current.status, 255) << "logged out, the login is what stops it";
    EXPECT_EQ(current.err.find("desatualizada"), std::string::npos) << current.err;
    EXPECT_TRUE(fs::exists(cache_file()));

    // Within four hours the next run, like the desktop application, answers from the same file.
    require_minimum("v0.8.0");
    EXPECT_EQ(run({"srv-1", "--workspace", "acme"}).err.find("desatualizada"), std::string::npos);
    EXPECT_EQ(version_requests(), 1u);

    fs::remove(cache_file());
    EXPECT_EQ(run({"srv-1", "--workspace", "acme"}).err, outdated);
    EXPECT_EQ(version_requests(), 2u);
}

}  // namespace
}  // namespace ombrivale::cli
