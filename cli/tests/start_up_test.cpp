#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_env.h"

namespace ombrivale::cli {
namespace {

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

}  // namespace
}  // namespace ombrivale::cli
