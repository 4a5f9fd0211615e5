// The elevation and terminal-emulator layers, against the stand-ins of tests/peers: what reaches
// the started program, how its ending is reported, and what happens when it cannot be started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/elevation.h"
#include "platform/terminal_emulator.h"
#include "support/result_text.h"
#include "support/shell_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale {
namespace {

using testing::failure_of;
using testing::recorded_arguments;
using testing::ScopedEnv;
using testing::TempDir;

TEST(PkexecElevation, HandsEveryArgumentOverUntouched) {
    TempDir dir;
    const auto log = dir.path() / "pkexec.log";
    ScopedEnv log_env("OMBRIVALE_TEST_PKEXEC_LOG", log.string());
    ScopedEnv mode("OMBRIVALE_TEST_PKEXEC", "exit:0");
    // Words a shell would split, expand or end a command at.
    const std::vector<std::string> argv{"/bin/sh",    "-c", R"(echo "$1")", "sh", "a b", "it's",
                                        "$(touch x)", "",   "line\nbreak",  "-n"};

    ASSERT_EQ(failure_of(platform::pkexec_elevation(testing::stand_in_pkexec())->run(argv)), "<no failure>");
    EXPECT_EQ(recorded_arguments(log), argv);
}

TEST(PkexecElevation, ReportsHowTheProgramEnded) {
    struct Case {
        const char* name;
        const char* mode;
        const char* failure;
    };
    const Case cases[] = {
        {"authenticated and done", "exit:0", "<no failure>"},
        {"the command failed", "exit:1", "pkexec saiu com exit status: 1"},
        {"the prompt was dismissed", "exit:126", "pkexec saiu com exit status: 126"},
        {"killed", "signal:KILL", "pkexec saiu com signal: 9 (SIGKILL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv mode("OMBRIVALE_TEST_PKEXEC", c.mode);
        EXPECT_EQ(failure_of(platform::pkexec_elevation(testing::stand_in_pkexec())->run({"/bin/true"})), c.failure);
    }
}

TEST(PkexecElevation, AProgramThatCannotStartGivesTheSystemsText) {
    TempDir dir;
    EXPECT_EQ(failure_of(platform::pkexec_elevation(dir.path() / "pkexec")->run({"/bin/true"})),
              "No such file or directory");
}

TEST(XTerminalEmulator, RunsTheScriptInANewWindowWithoutWaitingForIt) {
    TempDir dir;
    const auto log = dir.path() / "terminal.log";
    const auto screen = dir.path() / "screen";
    ScopedEnv path("PATH", testing::path_with_stand_ins());
    ScopedEnv log_env("OMBRIVALE_TEST_TERMINAL_LOG", log.string());
    ScopedEnv screen_env("OMBRIVALE_TEST_TERMINAL_SCREEN", screen.string());
    const auto script = dir.path() / "a script";
    testing::write_executable(script, "#!/bin/sh\necho hello\n");

    ASSERT_EQ(failure_of(platform::x_terminal_emulator()->run(script)), "<no failure>");
    ASSERT_TRUE(testing::wait_until([&] { return testing::read_file(screen).ends_with("]\n"); }));
    EXPECT_EQ(testing::read_file(screen), "hello\n[exit 0]\n");
    EXPECT_EQ(recorded_arguments(log), (std::vector<std::string>{"-e", script.string()}));
}

TEST(XTerminalEmulator, WithoutAnEmulatorOnThePathTheStartFails) {
    TempDir empty;
    ScopedEnv path("PATH", empty.path().string());
    EXPECT_EQ(failure_of(platform::x_terminal_emulator()->run("/bin/true")), "No such file or directory");
}

}  // namespace
}  // namespace ombrivale
