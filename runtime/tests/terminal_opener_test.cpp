// The Terminal opener: quoting, the script and where it is written, the refusals, and the whole
// hand-off through the stand-in emulator to a stand-in command-line program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "handoff/shell_quote.h"
#include "handoff/terminal_opener.h"
#include "support/program_run.h"
#include "support/result_text.h"
#include "support/shell_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale::runtime {
namespace {

namespace fs = std::filesystem;
using testing::failure_of;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Records the scripts it was asked to run and answers as told.
class FakeEmulator final : public platform::TerminalEmulator {
public:
    explicit FakeEmulator(std::optional<std::string> failure = std::nullopt) : failure_(std::move(failure)) {}
    Result<void> run(const fs::path& script) override {
        scripts.push_back(script);
        if (failure_) return fail(*failure_);
        return {};
    }
    std::vector<fs::path> scripts;

private:
    std::optional<std::string> failure_;
};

TEST(ShellQuote, EveryWordComesBackFromTheShellAsItWent) {
    TempDir dir;
    const char* words[] = {"plain",
                           "",
                           "it's",
                           "''",
                           "a b",
                           "\"double\" \\back\\",
                           "$HOME $(id) `id` ${x}",
                           "line\nbreak",
                           "-n",
                           "*",
                           "caf\xc3\xa9 \xff"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        const auto run = testing::run_program("/bin/sh", {"-c", "printf %s " + shell_quote(word)}, dir.path());
        EXPECT_EQ(run.out, word);
    }
    EXPECT_EQ(shell_quote("it's"), R"('it'\''s')");
}

TEST(TerminalOpener, TheScriptRunsConnectWithEveryWordQuotedAndTheOptionsEnded) {
    EXPECT_EQ(terminal_opener::connect_script("/opt/Ombrivale.app/Contents/MacOS/ombrivale", "ws-1", "acme"),
              "#!/bin/sh\nexec '/opt/Ombrivale.app/Contents/MacOS/ombrivale' connect --workspace 'acme' -- 'ws-1'\n");
    EXPECT_EQ(terminal_opener::connect_script("/home/it's/ombrivale", "--issuer", "-c"),
              "#!/bin/sh\nexec '/home/it'\\''s/ombrivale' connect --workspace '-c' -- '--issuer'\n");
}

class TerminalOpenerScript : public ::testing::Test {
protected:
    TempDir runtime_dir_;
    ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_dir_.path().string()};
    const fs::path program_ = "/opt/Ombrivale.app/Contents/MacOS/ombrivale";
};

TEST_F(TerminalOpenerScript, IsAnExecutableFileOfItsOwnInAPrivateFolder) {
    FakeEmulator emulator;
    // A umask that would take the execute bit must not leave a script the emulator cannot run.
    const mode_t old_umask = ::umask(0177);
    const auto first = terminal_opener::open(emulator, program_, "ws-1", "acme");
    const auto second = terminal_opener::open(emulator, program_, "ws-1", "acme");
    ::umask(old_umask);
    ASSERT_EQ(failure_of(first), "<no failure>");
    ASSERT_EQ(failure_of(second), "<no failure>");
    ASSERT_EQ(emulator.scripts.size(), 2U);

    for (const fs::path& script : emulator.scripts) {
        SCOPED_TRACE(script);
        EXPECT_EQ(script.parent_path().parent_path(), runtime_dir_.path());
        EXPECT_TRUE(script.parent_path().filename().string().starts_with("ombrivale-terminal-"));
        EXPECT_EQ(mode_of(script.parent_path()), 0700U);
        EXPECT_TRUE(script.filename().string().starts_with("ombrivale-terminal-" + std::to_string(::getpid()) + "-"));
        EXPECT_TRUE(script.filename().string().ends_with(".command"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(script)));
        EXPECT_EQ(mode_of(script), 0700U);
        EXPECT_EQ(read_file(script), terminal_opener::connect_script(program_, "ws-1", "acme"));
    }
    EXPECT_NE(emulator.scripts[0].parent_path(), emulator.scripts[1].parent_path());
}

TEST_F(TerminalOpenerScript, RefusesWhatCouldChangeTheCommandAndStartsNothing) {
    struct Case {
        const char* name;
        const char* access_id;
        const char* workspace;
        Result<fs::path> program;
        std::optional<std::string> emulator_failure;
        const char* failure;
    };
    const Case cases[] = {
        {"an empty workspace", "ws-1", "", program_, std::nullopt, "Workspace inválido: \"\"."},
        {"a workspace with a space", "ws-1", "a b", program_, std::nullopt, "Workspace inválido: \"a b\"."},
        {"a workspace with a quote", "ws-1", "it's", program_, std::nullopt, "Workspace inválido: \"it's\"."},
        {"an id with a slash", "../ws", "acme", program_, std::nullopt, "Conexão inválida: \"../ws\"."},
        {"an id with a dollar", "$(id)", "acme", program_, std::nullopt, "Conexão inválida: \"$(id)\"."},
        {"no command-line program", "ws-1", "acme", fail("No such file or directory"), std::nullopt,
         "não foi possível localizar o ombrivale: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEmulator emulator;
        EXPECT_EQ(failure_of(terminal_opener::open(emulator, c.program, c.access_id, c.workspace)), c.failure);
        EXPECT_TRUE(emulator.scripts.empty());
    }
    EXPECT_TRUE(fs::is_empty(runtime_dir_.path()));
}

TEST_F(TerminalOpenerScript, NamesTheStepThatFailed) {
    FakeEmulator broken_emulator("No such file or directory");
    EXPECT_EQ(failure_of(terminal_opener::open(broken_emulator, program_, "ws-1", "acme")),
              "não foi possível abrir o Terminal: No such file or directory");

    ScopedEnv missing_folder("XDG_RUNTIME_DIR", (runtime_dir_.path() / "gone").string());
    FakeEmulator emulator;
    EXPECT_EQ(failure_of(terminal_opener::open(emulator, program_, "ws-1", "acme")),
              "não foi possível gravar o .command: No such file or directory");
    EXPECT_TRUE(emulator.scripts.empty());
}

// The whole road: the script is handed to the stand-in emulator first on PATH, which runs it;
// the command-line program there is a stand-in that prints the arguments it received.
TEST(TerminalOpenerEndToEnd, TheProgramReceivesConnectForTheAccess) {
    TempDir dir;
    const fs::path folder = dir.path() / "it's \"here\" $(id)";
    fs::create_directory(folder);
    const fs::path program = folder / "ombrivale";
    testing::write_executable(program, "#!/bin/sh\nfor word in \"$@\"; do printf '<%s>\\n' \"$word\"; done\n");
    const fs::path screen = dir.path() / "screen";
    ScopedEnv runtime_env("XDG_RUNTIME_DIR", dir.path().string());
    ScopedEnv path("PATH", testing::path_with_stand_ins());
    ScopedEnv screen_env("OMBRIVALE_TEST_TERMINAL_SCREEN", screen.string());

    const auto emulator = platform::x_terminal_emulator();
    ASSERT_EQ(failure_of(terminal_opener::open(*emulator, program, "--issuer", "acme")), "<no failure>");
    ASSERT_TRUE(testing::wait_until([&] { return read_file(screen).ends_with("]\n"); }));
    EXPECT_EQ(read_file(screen), "<connect>\n<--workspace>\n<acme>\n<-->\n<--issuer>\n[exit 0]\n");
}

}  // namespace
}  // namespace ombrivale::runtime
