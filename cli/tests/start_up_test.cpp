#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_env.h"

namespace ombrivale::cli {
namespace {

using ombrivale::testing::describe;
using ombrivale::testing::run_program;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::TempDir;

// A command that makes no request and touches no keychain starts without libcurl's or GLib's
// dependency trees: the dynamic loader names every library it opens when asked to.
TEST(StartUp, ACommandThatNeedsNoServiceLoadsNeitherTheHttpNorTheKeychainLibraries) {
    const TempDir folder;
    const ScopedEnv loader_report("LD_DEBUG", "files");
    const std::vector<std::vector<std::string>> commands = {
        {"--version"}, {"--help"}, {}, {"completion", "bash"}, {"skill"}, {"ls", "--no-such-option"},
    };
    for (const auto& args : commands) {
        const auto run = run_program(OMBRIVALE_EXE, args, folder.path());
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args.front());
        ASSERT_NE(run.err.find("libc.so.6"), std::string::npos) << "the loader reported nothing";
        for (const char* library : {"libcurl.so", "libsecret-1.so", "libglib-2.0.so", "libicuuc.so"})
            EXPECT_EQ(run.err.find(library), std::string::npos) << library;
    }
}

// ICU that the program finds but cannot use ends a command as the program's own failure (255) with
// the loader's reason: a script running `connect -c` must not take it for the remote shell's
// "command not found" (127), which is what the loader's own "symbol lookup error" would look like.
TEST(StartUp, AnUnusableIcuEndsTheCommandAsTheProgramsOwnFailure) {
    const TempDir folder;
    const ScopedEnv libraries("LD_LIBRARY_PATH", OMBRIVALE_BROKEN_LIBRARIES);
    // A domain outside ASCII is the first text that needs ICU.
    const auto run = run_program(OMBRIVALE_EXE, {"--api-url", "https://serviço.example", "ls"}, folder.path());
    EXPECT_EQ(run.status, 255) << describe(run);
    EXPECT_TRUE(run.err.starts_with("não foi possível carregar libicuuc.so.")) << run.err;
    EXPECT_NE(run.err.find("undefined symbol: ombrivale_function_no_library_defines"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ombrivale::cli
