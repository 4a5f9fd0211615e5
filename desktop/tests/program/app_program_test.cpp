// ombrivale-app itself, against the stand-in identity provider and service: the self-test, the
// start-up update install, one instance per user and a bad configuration.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "config/data_dir.h"
#include "local_state/state_file.h"
#include "support/program_run.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"
#include "support/wait.h"
#include "update/version_info.h"
#include "vault/vault.h"

extern char** environ;

namespace ombrivale::desktop {
namespace {

namespace fs = std::filesystem;

// The application running in the background, stopped and reaped when the test ends.
class RunningApp {
public:
    explicit RunningApp(std::vector<std::string> args = {}) {
        std::vector<std::string> all = {OMBRIVALE_APP};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, OMBRIVALE_APP, nullptr, nullptr, argv.data(), environ), 0);
    }
    ~RunningApp() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// Whether the instance listening on `socket` answers a hand-off without a link. It reads one only
// once its window is loaded, which on a loaded machine under the sanitizers can take longer than a
// second start waits for an instance that does not answer.
bool answers(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    char reply[8] = {};
    pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::write(fd, "\n", 1) == 1 &&
        ::poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(testing::give_up_after).count())) == 1 &&
        ::read(fd, reply, sizeof reply - 1) > 0;
    ::close(fd);
    return answered && std::string(reply) == "ok\n";
}

class AppRealKeyring : public testing::SignedInStandIns {
protected:
    void SetUp() override {
        SignedInStandIns::SetUp();
        ASSERT_TRUE(state::set_current_workspace("acme"));
    }

    testing::ProgramRun app(std::vector<std::string> args) {
        return testing::run_program(OMBRIVALE_APP, args, home_.path());
    }

    fs::path data_dir() { return ombrivale::data_dir().value(); }

    // A build staged earlier for an older version than this one: a normal start removes it.
    fs::path stage_an_older_build() {
        const fs::path pending = data_dir() / "update-pending.json";
        std::ofstream(pending) << R"({"platform":")" << update::platform_key
                               << R"(","path":"/nowhere.squashfs","version":"0.0.1","sha256":"00","signature":"AA=="})";
        return pending;
    }

    testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
    testing::ScopedEnv renderer_{"QT_QUICK_BACKEND", "software"};
    testing::ScopedEnv runtime_dir_{"XDG_RUNTIME_DIR", (home_.path() / "run").string()};
};

TEST_F(AppRealKeyring, TheSelfTestCountsTheCatalogOfTheStoredLogin) {
    const auto run = app({"--smoke"});
    EXPECT_EQ(run.status, 0) << testing::describe(run);
    // acme's five accesses, the two favourites also in their own section.
    EXPECT_EQ(run.out, "ready 7\n");
}

TEST_F(AppRealKeyring, TheSelfTestWithoutALogin) {
    ASSERT_TRUE(vault::clear(*keychain_));
    const auto run = app({"--smoke"});
    EXPECT_EQ(run.status, 1) << testing::describe(run);
    EXPECT_EQ(run.out, "smoke: sem login\n");
}

TEST_F(AppRealKeyring, OnlyANormalStartInstallsAStagedBuild) {
    const fs::path pending = stage_an_older_build();
    ASSERT_EQ(app({"--smoke"}).status, 0);
    EXPECT_TRUE(fs::exists(pending));

    fs::create_directories(home_.path() / "run");
    RunningApp normal;
    EXPECT_TRUE(testing::wait_until([&] { return !fs::exists(pending); }));
}

TEST_F(AppRealKeyring, ASecondStartHandsItsLinkToTheFirstAndEnds) {
    fs::create_directories(home_.path() / "run");
    fs::permissions(home_.path() / "run", fs::perms::owner_all);
    RunningApp first;
    const fs::path socket = home_.path() / "run" / "ombrivale" / "ombrivale-app.socket";
    ASSERT_TRUE(testing::wait_until([&] { return fs::exists(socket); }));
    ASSERT_TRUE(answers(socket));

    const auto second = app({"ombrivale://connect/acme/erp-app"});
    EXPECT_EQ(second.status, 0) << testing::describe(second);
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(first.running());
}

TEST(AppProgram, ABadServiceAddressEndsTheStart) {
    testing::TempDir home;
    testing::ScopedEnv config("XDG_CONFIG_HOME", (home.path() / "config").string());
    testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    testing::ScopedEnv renderer("QT_QUICK_BACKEND", "software");
    testing::ScopedEnv api("OMBRIVALE_API_URL", "http://example.com");
    const auto run = testing::run_program(OMBRIVALE_APP, {"--smoke"}, home.path());
    EXPECT_EQ(run.status, 1) << testing::describe(run);
    EXPECT_NE(run.err.find("configuração de api/issuer inválida"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace ombrivale::desktop
