// The PATH installer: which program paths it refuses, when the link counts as in place, the command
// the administrator runs, and that command run for real through the stand-in pkexec.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "handoff/install_path.h"
#include "support/result_text.h"
#include "support/shell_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale::runtime {
namespace {

namespace fs = std::filesystem;
using testing::failure_of;
using testing::ScopedEnv;
using testing::TempDir;

// Records what it was asked to run and answers as told.
class FakeElevation final : public platform::Elevation {
public:
    // With no failure text every run succeeds; with one, every run fails with exactly that text,
    // which the tests compare word for word.
    explicit FakeElevation(std::optional<std::string> failure = std::nullopt) : failure_(std::move(failure)) {}
    // The arguments are recorded before the outcome is decided, so a failing run still counts in
    // `runs`.
    Result<void> run(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        if (failure_) return fail(*failure_);
        return {};
    }
    // One entry per call, in call order. Its size tells whether an administrator prompt would have
    // appeared.
    std::vector<std::vector<std::string>> runs;

private:
    std::optional<std::string> failure_;
};

// Mounted disk images, translocated copies, AppImage mounts and update staging folders are
// refused. Look-alike names elsewhere (a Volumes folder under home, /VolumesX, AppTranslocation.d)
// are accepted.
TEST(InstallPath, RefusesProgramsThatRunFromAPlaceThatGoesAway) {
    struct Case {
        const char* path;
        bool unstable;
    };
    const Case cases[] = {
        {"/Volumes/Ombrivale/Ombrivale.app/Contents/MacOS/ombrivale", true},
        {"/private/var/folders/x/AppTranslocation/1A2B/d/Ombrivale.app/Contents/MacOS/ombrivale", true},
        {"/tmp/.mount_OmbrivXYZ/Ombrivale.app/Contents/MacOS/ombrivale", true},
        {"/tmp/ombrivale-update-Ab12Cd/root/Ombrivale.app/Contents/MacOS/ombrivale", true},
        {"/var/tmp/ana/ombrivale-update-Ab12Cd/root/Ombrivale.app/Contents/MacOS/ombrivale", true},
        {"/var/tmp/ombrivale-update-Ab12Cd/root/Ombrivale.app/Contents/MacOS/ombrivale", false},
        {"/home/ana/.local/opt/Ombrivale.app/Contents/MacOS/ombrivale", false},
        {"/home/ana/Volumes/Ombrivale.app/Contents/MacOS/ombrivale", false},
        {"/VolumesX/ombrivale", false},
        {"/home/ana/AppTranslocation.d/ombrivale", false},
    };
    // An ombrivale-update- folder counts as unstable under /tmp and under TMPDIR, set here with a
    // trailing slash. Directly under /var/tmp, which is neither, it does not.
    ScopedEnv tmpdir("TMPDIR", "/var/tmp/ana/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both the predicate and run_install are checked, so a refused path never reaches the
        // elevation.
        EXPECT_EQ(install_path::is_unstable_location(c.path), c.unstable);
        FakeElevation elevation;
        // Nothing exists at /nowhere/ombrivale, so every accepted path asks for elevation exactly
        // once.
        const auto result = install_path::run_install(elevation, c.path, "/nowhere/ombrivale");
        if (c.unstable) {
            EXPECT_EQ(failure_of(result), "Arraste o Ombrivale para a pasta Aplicativos antes de instalar no PATH.");
            EXPECT_TRUE(elevation.runs.empty());
        } else {
            EXPECT_EQ(elevation.runs.size(), 1U);
        }
    }
}

TEST(InstallPath, AnExistingLinkToTheProgramNeedsNoPrompt) {
    TempDir dir;
    const fs::path program = "/opt/Ombrivale.app/Contents/MacOS/ombrivale";
    struct Case {
        const char* name;
        std::optional<fs::path> target;  // the link's own target; none: something else or nothing
        bool installed;
    };
    const Case cases[] = {
        {"the same path", program, true},
        {"with a trailing slash", "/opt/Ombrivale.app/Contents/MacOS/ombrivale/", true},
        {"with doubled slashes", "/opt//Ombrivale.app/Contents//MacOS/ombrivale", true},
        {"another program", "/opt/Other.app/Contents/MacOS/ombrivale", false},
        {"relative", "opt/Ombrivale.app/Contents/MacOS/ombrivale", false},
        {"no link at all", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own link, named after the case, in the same folder, so no case sees
        // another's link.
        const fs::path link = dir.path() / c.name;
        if (c.target) fs::create_symlink(*c.target, link);
        // A trailing slash and doubled slashes still name the program, so the comparison tolerates
        // those spellings. A relative target never matches.
        EXPECT_EQ(install_path::already_installed(program, link), c.installed);
        FakeElevation elevation;
        // A link already in place is success with no run, not a failure.
        EXPECT_EQ(failure_of(install_path::run_install(elevation, program, link)), "<no failure>");
        EXPECT_EQ(elevation.runs.size(), c.installed ? 0U : 1U);
    }
    // A regular executable at the link path is not a link, so it does not count as installed.
    testing::write_executable(dir.path() / "plain", "");
    EXPECT_FALSE(install_path::already_installed(program, dir.path() / "plain"));
}

TEST(InstallPath, ThePathsTravelAsArgumentsOfAFixedScript) {
    // The script text is fixed. "sh" fills $0 and the folder, program and link become $1, $2 and
    // $3, so quotes or `$` in a path never reach shell parsing.
    const std::string script = R"(mkdir -p "$1" && ln -sfnT "$2" "$3")";
    // The folder argument is the link's parent, `/usr/local/bin` here.
    EXPECT_EQ(install_path::link_command("/opt/it's here/ombrivale", "/usr/local/bin/ombrivale"),
              (std::vector<std::string>{"/bin/sh", "-c", script, "sh", "/usr/local/bin", "/opt/it's here/ombrivale",
                                        "/usr/local/bin/ombrivale"}));
    // A link without a folder of its own still gets the usual folder made.
    EXPECT_EQ(install_path::link_command("/opt/ombrivale", "ombrivale"),
              (std::vector<std::string>{"/bin/sh", "-c", script, "sh", "/usr/local/bin", "/opt/ombrivale",
                                        "ombrivale"}));

    FakeElevation elevation;
    // Given only the program, run_install links it at /usr/local/bin/ombrivale.
    ASSERT_EQ(failure_of(install_path::run_install(elevation, "/opt/ombrivale")), "<no failure>");
    ASSERT_EQ(elevation.runs.size(), 1U);
    EXPECT_EQ(elevation.runs[0], install_path::link_command("/opt/ombrivale", "/usr/local/bin/ombrivale"));
}

TEST(InstallPath, TheElevationsFailureTextReachesTheUserUnchanged) {
    // The elevation's own text is passed on as the failure, with nothing added.
    FakeElevation elevation("pkexec saiu com exit status: 126");
    EXPECT_EQ(failure_of(install_path::run_install(elevation, "/opt/ombrivale", "/nowhere/ombrivale")),
              "pkexec saiu com exit status: 126");
}

// The real command, run by the stand-in pkexec as ourselves, against links in a throwaway folder.
class InstallPathThroughPkexec : public ::testing::Test {
protected:
    Result<void> install(const fs::path& program, const fs::path& link) {
        return install_path::run_install(*elevation_, program, link);
    }

    TempDir dir_;
    // OMBRIVALE_TEST_PKEXEC is set to empty for each test and restored afterwards.
    ScopedEnv mode_{"OMBRIVALE_TEST_PKEXEC", ""};
    std::unique_ptr<platform::Elevation> elevation_ = platform::pkexec_elevation(testing::stand_in_pkexec());
};

TEST_F(InstallPathThroughPkexec, MakesTheFolderAndTheLinkWhateverThePathHoldsAndReplacesAnOldLink) {
    // The folder name holds a quote, double quotes, `$(...)`, backticks and a trailing backslash.
    // If any of it reached shell parsing, a file named pwned would appear.
    const fs::path program = dir_.path() / "it's a \"dir\" $(touch pwned) `touch pwned` \\" / "ombrivale";
    const fs::path link = dir_.path() / "local" / "bin" / "ombrivale";

    ASSERT_EQ(failure_of(install(program, link)), "<no failure>");
    EXPECT_EQ(fs::read_symlink(link), program);
    EXPECT_FALSE(fs::exists(dir_.path() / "pwned"));
    // The current directory is checked too, since a substitution could run wherever the shell
    // started.
    EXPECT_FALSE(fs::exists("pwned"));

    const fs::path other = dir_.path() / "other" / "ombrivale";
    // Installing a second program over an existing link replaces it instead of failing.
    ASSERT_EQ(failure_of(install(other, link)), "<no failure>");
    EXPECT_EQ(fs::read_symlink(link), other);
}

TEST_F(InstallPathThroughPkexec, AFolderAtTheLinkPathIsNotEntered) {
    const fs::path link = dir_.path() / "ombrivale";
    fs::create_directory(link);

    // With a folder at the link path, ln fails with status 1 rather than placing a link inside the
    // folder, and that status comes back as the pkexec text.
    EXPECT_EQ(failure_of(install("/opt/ombrivale", link)), "pkexec saiu com exit status: 1");
    EXPECT_TRUE(fs::is_empty(link));
}

}  // namespace
}  // namespace ombrivale::runtime
