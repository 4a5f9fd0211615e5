#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <utility>

#include "log/init_log.h"
#include "log/log.h"
#include "log/log_line.h"
#include "support/hostile_file.h"
#include "support/temp_env.h"

namespace ombrivale {
namespace {

using namespace std::chrono;
using testing::exit_within_bounds;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

// Sets the process's time zone for a scope, as a user's TZ would.
class TimeZone {
public:
    explicit TimeZone(const char* zone) : env_(std::in_place, "TZ", zone) { ::tzset(); }
    ~TimeZone() {
        env_.reset();
        ::tzset();
    }

private:
    std::optional<ScopedEnv> env_;
};

TEST(LogLineTest, Format) {
    auto time = sys_days{year{2026} / 12 / 3} + hours{4} + minutes{5} + seconds{6} + microseconds{7};
    struct Case {
        const char* name;
        log::Level level;
        std::initializer_list<log::Field> fields;
        const char* line;
    } cases[] = {
        {"info is right-aligned",
         log::Level::Info,
         {},
         "2026-12-03T04:05:06.000007Z  INFO ombrivale_core::api: GET /x 200 OK\n"},
        {"warn", log::Level::Warn, {}, "2026-12-03T04:05:06.000007Z  WARN ombrivale_core::api: GET /x 200 OK\n"},
        {"error with fields",
         log::Level::Error,
         {{"status", "503"}, {"path", "/a b"}},
         "2026-12-03T04:05:06.000007Z ERROR ombrivale_core::api: GET /x 200 OK status=503 path=/a b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_log_line(time, c.level, "ombrivale_core::api", "GET /x 200 OK", c.fields), c.line);
    }
}

// The "Z" promises UTC: a local time under it puts events hours away from the server's records.
TEST(LogLineTest, TimeIsUtcWhateverTheTimeZone) {
    // Just after midnight UTC, so a zone behind UTC would also show the previous day.
    const auto time = sys_days{year{2026} / 1 / 1} + minutes{37} + seconds{44} + microseconds{123456};
    for (const char* zone : {"America/Sao_Paulo", "Asia/Kolkata", "<-03>3"}) {
        SCOPED_TRACE(zone);
        const TimeZone local(zone);
        EXPECT_EQ(format_log_line(time, log::Level::Info, "ombrivale_cli", "m", {}),
                  "2026-01-01T00:37:44.123456Z  INFO ombrivale_cli: m\n");
    }
}

// Text from outside reaches log lines (an identity provider's error description, a server's
// message): it must not forge a line, drive the terminal that shows the log, or make a huge line.
TEST(LogLineTest, ShowsControlCharactersAsEscapesAndCapsTheLine) {
    auto time = sys_days{year{2026} / 12 / 3} + hours{4} + minutes{5} + seconds{6} + microseconds{7};
    const std::string start = "2026-12-03T04:05:06.000007Z  WARN ombrivale_core::identity: ";
    struct Case {
        const char* name;
        std::string message;
        std::initializer_list<log::Field> fields;
        std::string line;
    } cases[] = {
        {"a forged line",
         "recusado\n2026-12-03T04:05:06.000007Z  INFO x: ok\x1b[2J\a",
         {},
         start + "recusado\\n2026-12-03T04:05:06.000007Z  INFO x: ok\\x1b[2J\\x07\n"},
        {"carriage return, tab, NUL and DEL", std::string("a\rb\tc\0d\x7f", 8), {}, start + "a\\rb\\tc\\x00d\\x7f\n"},
        {"C1 controls, other text as it is",
         "\u009b31m \u0085 açaí \\x1b ✓",
         {},
         start + "\\u009b31m \\u0085 açaí \\x1b ✓\n"},
        {"bytes that are not UTF-8", "a\xff\xc3(b", {}, start + "a\uFFFD\uFFFD(b\n"},
        {"fields too", "m", {{"na\nme", "va\x1blue"}}, start + "m na\\nme=va\\x1blue\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_log_line(time, log::Level::Warn, "ombrivale_core::identity", c.message, c.fields), c.line);
    }

    const std::size_t room = 8192 - start.size() - 1;
    EXPECT_EQ(format_log_line(time, log::Level::Warn, "ombrivale_core::identity", std::string(room, 'a'), {}),
              start + std::string(room, 'a') + "\n")
        << "a line of exactly the limit is kept whole";
    const std::string huge = "ç" + std::string(9'000'000, '\n');
    const std::string cut = format_log_line(time, log::Level::Warn, "ombrivale_core::identity", huge, {});
    EXPECT_LE(cut.size(), 8192u);
    EXPECT_TRUE(cut.starts_with(start + "ç\\n\\n")) << cut.substr(0, 100);
    EXPECT_TRUE(cut.ends_with("…\n")) << "the cut is marked";
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 1);
    const std::string cut_text =
        format_log_line(time, log::Level::Warn, "ombrivale_core::identity", std::string(room, 'a') + "ç", {});
    EXPECT_EQ(cut_text.size(), 8192u);
    EXPECT_TRUE(cut_text.ends_with("a…\n"));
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

// The log tells what the user runs: a new file is private whatever the umask, and one an earlier
// version made readable by others is mended when the log is next opened.
TEST(InitLogTest, TheFileIsPrivateWhateverTheUmaskAndAnOlderOneIsMended) {
    const auto file_mode = [](const std::filesystem::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    TempDir fresh;
    const mode_t old = ::umask(0);
    EXPECT_EXIT(log_in_child(fresh.path()), ::testing::ExitedWithCode(0), "^$");
    ::umask(old);
    EXPECT_EQ(file_mode(fresh.path() / "ombrivale" / "ombrivale.log"), 0600u);

    TempDir earlier;
    const auto file = earlier.path() / "ombrivale" / "ombrivale.log";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "linha antiga\n";
    ::chmod(file.c_str(), 0644);
    EXPECT_EXIT(log_in_child(earlier.path()), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(file_mode(file), 0600u);
    EXPECT_TRUE(read_file(file).starts_with("linha antiga\n"));
}

// A FIFO without a reader used to block every command forever on opening the log.
TEST(InitLogTest, AFifoInPlaceOfTheFileMeansNoLog) {
    TempDir dir;
    const auto file = dir.path() / "ombrivale" / "ombrivale.log";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EXIT(exit_within_bounds([&] {
                    log_in_child(dir.path());
                    return true;
                }),
                ::testing::ExitedWithCode(0), "^$");
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), std::filesystem::file_type::fifo);
}

TEST(InitLogTest, WithoutADataDirectoryTheProgramRunsSilently) {
    TempDir dir;
    std::ofstream(dir.path() / "not-a-folder") << "x";
    EXPECT_EXIT(log_in_child(dir.path() / "not-a-folder"), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace ombrivale
