#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/needed_libraries.h"
#include "support/program_run.h"
#include "support/temp_env.h"

namespace ombrivale::cli {
namespace {

using ombrivale::testing::describe;
using ombrivale::testing::needed_libraries;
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

// The same by construction, for every command: the program names none of these libraries for the
// dynamic loader to open before main, so only the loader of our own opens them, when a command
// needs one.
TEST(StartUp, TheProgramNamesNoLibraryThatItOpensOnFirstUse) {
    const auto needed = needed_libraries(OMBRIVALE_EXE);
    ASSERT_THAT(needed, ::testing::Contains("libc.so.6"));
    for (const char* library : {"libcurl.so", "libsecret-1.so", "libglib-2.0.so", "libgobject-2.0.so", "libgio-2.0.so",
                                "libicuuc.so", "libicui18n.so", "libicudata.so"})
        EXPECT_THAT(needed, ::testing::Not(::testing::Contains(::testing::StartsWith(library))));
}

// ICU that the program finds but cannot use ends a command as the program's own failure (255) with
// the loader's reason: a script running `connect -c` must not take it for the remote shell's
// "command not found" (127), which is what the loader's own "symbol lookup error" would look like.
TEST(StartUp, AnUnusableIcuEndsTheCommandAsTheProgramsOwnFailure) {
    const TempDir folder;
    const ScopedEnv libraries("LD_LIBRARY_PATH", OMBRIVALE_BROKEN_LIBRARIES);
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a domain outside ASCII, the first text of ls that needs ICU", {"--api-url", "https://serviço.example", "ls"}},
        {"connect, which matches names by the Unicode rules, before it does anything", {"connect", "Área"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = run_program(OMBRIVALE_EXE, c.args, folder.path());
        EXPECT_EQ(run.status, 255) << describe(run);
        EXPECT_TRUE(run.err.starts_with("não foi possível carregar libicuuc.so.")) << run.err;
        EXPECT_NE(run.err.find("undefined symbol: ombrivale_function_no_library_defines"), std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace ombrivale::cli
