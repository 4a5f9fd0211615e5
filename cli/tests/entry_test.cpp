#include "app/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "skill/guide.h"
#include "support/log_capture.h"
#include "support/temp_env.h"
#include "version.h"

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempDir;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The data directory lives in a throwaway folder, so a test sees whether the entry created it.
class Entry : public ::testing::Test {
protected:
    Entry() { LogCapture::instance().clear(); }

    Outcome run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        // No command here reaches the system: every service is missing.
        int status = entry(args, platform::Services{}, out, err);
        return {status, out.str(), err.str()};
    }
    fs::path data_dir() const { return config_.path() / "ombrivale"; }

    TempDir config_;
    ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().string()};
    ScopedEnv api_{"OMBRIVALE_API_URL", std::nullopt};
    ScopedEnv issuer_{"OMBRIVALE_ISSUER", std::nullopt};
};

TEST_F(Entry, SkillAndCompletionNeedNoConfigurationAndTouchNoLog) {
    ScopedEnv bad_api("OMBRIVALE_API_URL", "not an address");

    auto skill = run({"skill"});
    EXPECT_EQ(skill.status, 0);
    EXPECT_EQ(skill.out, skill::guide());

    auto completion = run({"completion", "zsh"});
    EXPECT_EQ(completion.status, 0);
    EXPECT_TRUE(completion.out.starts_with("#compdef ombrivale\n"));

    EXPECT_FALSE(fs::exists(data_dir()));
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_F(Entry, AnInvalidAddressFailsBeforeTheCommandIsLogged) {
    auto logout = run({"logout", "--api-url", "http://api.example"});
    EXPECT_EQ(logout.status, 255);
    EXPECT_EQ(logout.out, "");
    EXPECT_EQ(logout.err, "http://api.example: use https (http só em 127.0.0.1/localhost)\n");
    EXPECT_EQ(LogCapture::instance().lines(),
              std::vector<std::string>{"ERROR ombrivale_cli: http://api.example: use https (http só em "
                                       "127.0.0.1/localhost)"});
}

TEST_F(Entry, AnErrorShowsTheControlCharactersItQuotesAsEscapes) {
    auto logout = run({"logout", "--api-url", "http://api.example/\x1b]0;owned\x07"});
    EXPECT_EQ(logout.status, 255);
    EXPECT_EQ(logout.err.find('\x1b'), std::string::npos) << logout.err;
    EXPECT_NE(logout.err.find("\\x1b]0;owned\\x07"), std::string::npos) << logout.err;
    EXPECT_TRUE(logout.err.ends_with("\n"));
}

TEST_F(Entry, HiddenCommandsExistOnlyOnWindows) {
    for (const char* hidden : {"__add-to-user-path", "__remove-from-user-path"}) {
        SCOPED_TRACE(hidden);
        auto result = run({hidden});
        EXPECT_EQ(result.status, 255);
        EXPECT_EQ(result.err, "comando só existe no Windows\n");
    }
}

TEST_F(Entry, ParserAnswersArePrintedUnchanged) {
    auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ombrivale " + std::string(ombrivale::program_version) + "\n");

    auto bare = run({});
    EXPECT_EQ(bare.status, 255);
    EXPECT_EQ(bare.out, "");
    EXPECT_NE(bare.err.find("Uso: ombrivale"), std::string::npos);
    EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(Entry, SkillInstallFailurePrintsItsWholeChainOnOneLine) {
    TempDir home;
    ScopedEnv home_env("HOME", home.path().string());
    ScopedEnv claude("CLAUDE_CONFIG_DIR", std::nullopt);
    fs::create_directories(home.path() / ".kiro/skills");
    std::ofstream(home.path() / ".kiro/skills/ombrivale") << "a file";

    auto result = run({"skill", "install"});
    EXPECT_EQ(result.status, 255);
    const std::string context = "instalar a skill para o Kiro em " + (home.path() / ".kiro/skills/ombrivale").string();
    EXPECT_TRUE(result.err.starts_with(context + ": ")) << result.err;
    EXPECT_EQ(std::ranges::count(result.err, '\n'), 1);
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

}  // namespace
}  // namespace ombrivale::cli
