#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "log/init_log.h"
#include "log/log.h"
#include "log/log_line.h"
#include "support/temp_env.h"

namespace ombrivale {
namespace {

using namespace std::chrono;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

TEST(LogLineTest, Format) {
    auto time = sys_days{year{2026} / 12 / 3} + hours{4} + minutes{5} + seconds{6} + microseconds{7};
    struct Case {
        const char* name;
        log::Level level;
        std::initializer_list<log::Field> fields;
        const char* line;
    } cases[] = {
        {"info is right-aligned", log::Level::Info, {},
         "2026-12-03T04:05:06.000007Z  INFO ombrivale_core::api: GET /x 200 OK\n"},
        {"warn", log::Level::Warn, {}, "2026-12-03T04:05:06.000007Z  WARN ombrivale_core::api: GET /x 200 OK\n"},
        {"error with fields", log::Level::Error, {{"status", "503"}, {"path", "/a b"}},
         "2026-12-03T04:05:06.000007Z ERROR ombrivale_core::api: GET /x 200 OK status=503 path=/a b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_log_line(time, c.level, "ombrivale_core::api", "GET /x 200 OK", c.fields), c.line);
    }
}

// init_log works once per process, so each scenario runs in a child process of its own.
void log_in_child(const std::filesystem::path& config_home) {
    ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    init_log();
    init_log();
    log::info("ombrivale_cli", "primeira");
    log::event(log::Level::Debug, "ombrivale_cli", "descartada");
    log::warn("ombrivale_cli", "segunda");
    std::exit(0);
}

TEST(InitLogTest, AppendsKeptLevelsToTheSharedFile) {
    TempDir dir;
    auto file = dir.path() / "ombrivale" / "ombrivale.log";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "linha antiga\n";
    EXPECT_EXIT(log_in_child(dir.path()), ::testing::ExitedWithCode(0), "^$");
    std::string text = read_file(file);
    EXPECT_TRUE(text.starts_with("linha antiga\n")) << text;
    EXPECT_NE(text.find("Z  INFO ombrivale_cli: primeira\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z  WARN ombrivale_cli: segunda\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("descartada"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(InitLogTest, NewFileIsCreatedWithModeFromUmask) {
    TempDir dir;
    mode_t old = ::umask(0022);
    EXPECT_EXIT(log_in_child(dir.path()), ::testing::ExitedWithCode(0), "^$");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "ombrivale" / "ombrivale.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(InitLogTest, WithoutADataDirectoryTheProgramRunsSilently) {
    TempDir dir;
    std::ofstream(dir.path() / "not-a-folder") << "x";
    EXPECT_EXIT(log_in_child(dir.path() / "not-a-folder"), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace ombrivale
