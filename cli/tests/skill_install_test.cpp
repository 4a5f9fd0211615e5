/*
 * Tests the skill installer, which writes the guide to a shared folder under home, then, for each
 * agent whose configuration folder exists, links the agent's skill folder to the shared one or
 * rewrites an earlier real copy in place, printing one line per place and a closing note. Each
 * test works in a fresh temporary directory with its own home and passes Places explicitly; the
 * last test reads Places from the environment through ScopedEnv. Failures are expected to carry
 * the place as context, followed by the system's error.
 */
#include "skill/install.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "skill/guide.h"
#include "support/temp_env.h"

namespace ombrivale::cli::skill {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

// Printed right after the shared folder's path.
constexpr const char* canonical_note =
    "  (Codex, Cursor, Gemini CLI, GitHub Copilot, OpenCode e outros que leem ~/.agents/skills)\n";
// Printed only after every place is installed; a failure leaves it out.
constexpr const char* closing = "Rode de novo depois de atualizar o app, para a skill acompanhar a CLI.\n";

class SkillInstall : public ::testing::Test {
protected:
    fs::path home() const { return dir_.path() / "home"; }
    fs::path canonical() const { return home() / ".agents/skills/ombrivale"; }
    // Neither a Claude configuration folder nor an XDG configuration home is given, so only agents
    // probed under home can be found.
    Places places() const { return Places{home(), std::nullopt, std::nullopt}; }

    void SetUp() override { fs::create_directories(home()); }

    // The error text goes into the failure message; as a helper, its ASSERT stops only this
    // function.
    static void installed_fine(const Result<void>& installed) { ASSERT_TRUE(installed) << installed.error().what(); }

    static void write(const fs::path& path, const std::string& text) {
        // Parent folders are created first, so the file can sit anywhere below the temporary
        // directory.
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    TempDir dir_;
};

TEST_F(SkillInstall, WithoutAgentsWritesOnlyTheSharedFolder) {
    std::ostringstream out;
    installed_fine(install(places(), out));
    // With no agent folders, the output is just the shared path, its note and the closing line.
    EXPECT_EQ(out.str(), (canonical() / "SKILL.md").string() + canonical_note + closing);
    EXPECT_EQ(read_file(canonical() / "SKILL.md"), guide());
    EXPECT_TRUE(guide().ends_with("\n"));
}

// Agents are linked and printed in the order Claude Code, Goose, Kiro. Claude is found through the
// given folder, Goose under the XDG home, and Kiro under home; Windsurf is skipped because its
// folder under home is absent.
TEST_F(SkillInstall, LinksEachFoundAgentInTheTableOrder) {
    const fs::path claude = dir_.path() / "claude-config";
    const fs::path config = dir_.path() / "xdg";
    fs::create_directories(claude);
    fs::create_directories(config / "goose");
    fs::create_directories(home() / ".kiro");
    fs::create_directories(home() / ".claude");  // not probed: CLAUDE_CONFIG_DIR names another folder

    std::ostringstream out;
    installed_fine(install(Places{home(), claude, config}, out));

    const fs::path targets[] = {claude / "skills/ombrivale", config / "goose/skills/ombrivale",
                                home() / ".kiro/skills/ombrivale"};
    EXPECT_EQ(out.str(), (canonical() / "SKILL.md").string() + canonical_note + targets[0].string() +
                             "  (Claude Code)\n" + targets[1].string() + "  (Goose)\n" + targets[2].string() +
                             "  (Kiro)\n" + closing);
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(fs::is_symlink(target));
        EXPECT_EQ(fs::read_symlink(target), canonical());
    }
    EXPECT_FALSE(fs::exists(home() / ".claude/skills"));
    EXPECT_FALSE(fs::exists(home() / ".codeium"));
}

// A dangling link is replaced by a link to the shared folder, while a real earlier copy stays a
// folder: its SKILL.md is rewritten and any other file in it is kept.
TEST_F(SkillInstall, ReplacesLinksAndRewritesEarlierCopies) {
    fs::create_directories(home() / ".kiro/skills");
    fs::create_symlink(dir_.path() / "gone", home() / ".kiro/skills/ombrivale");  // dangling
    fs::create_directories(home() / ".codeium/windsurf/skills/ombrivale");        // an earlier copy
    write(home() / ".codeium/windsurf/skills/ombrivale/SKILL.md", "old");
    write(home() / ".codeium/windsurf/skills/ombrivale/notes.txt", "mine");

    std::ostringstream out;
    installed_fine(install(places(), out));

    EXPECT_EQ(fs::read_symlink(home() / ".kiro/skills/ombrivale"), canonical());
    const fs::path copy = home() / ".codeium/windsurf/skills/ombrivale";
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(read_file(copy / "SKILL.md"), guide());
    EXPECT_EQ(read_file(copy / "notes.txt"), "mine");

    // Running again changes nothing but rewriting the same files.
    std::ostringstream again;
    installed_fine(install(places(), again));
    EXPECT_EQ(again.str(), out.str());
}

// Claude Code is installed and printed before Kiro fails, so earlier successes stay. The error
// holds the Kiro context and then the system's error, and the closing note is not printed.
TEST_F(SkillInstall, AFileWhereTheAgentFolderGoesStopsWithTheAgentsContext) {
    fs::create_directories(home() / ".claude");
    write(home() / ".kiro/skills/ombrivale", "not a folder");

    std::ostringstream out;
    auto installed = install(places(), out);
    ASSERT_FALSE(installed);
    const std::string target = (home() / ".kiro/skills/ombrivale").string();
    EXPECT_TRUE(installed.error().what().starts_with("instalar a skill para o Kiro em " + target + ": "))
        << installed.error().what();
    EXPECT_EQ(installed.error().messages().size(), 2u);
    EXPECT_NE(out.str().find("(Claude Code)\n"), std::string::npos);
    EXPECT_EQ(out.str().find(closing), std::string::npos);
}

// A link planted at SKILL.md is replaced by a regular file, and the file it pointed to keeps its
// text.
TEST_F(SkillInstall, NeverWritesThroughASymbolicLink) {
    const fs::path outside = dir_.path() / "outside.txt";
    write(outside, "keep");
    fs::create_directories(canonical());
    fs::create_symlink(outside, canonical() / "SKILL.md");

    std::ostringstream out;
    installed_fine(install(places(), out));
    EXPECT_EQ(read_file(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(canonical() / "SKILL.md"));
    EXPECT_EQ(read_file(canonical() / "SKILL.md"), guide());
}

// The shared folder being a link to another place is refused before anything is written or
// printed.
TEST_F(SkillInstall, RefusesASharedFolderThatIsALinkElsewhere) {
    const fs::path elsewhere = dir_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(canonical().parent_path());
    fs::create_directory_symlink(elsewhere, canonical());

    std::ostringstream out;
    auto installed = install(places(), out);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().outermost(), "instalar a skill em " + canonical().string());
    EXPECT_EQ(installed.error().messages().size(), 2u);  // the place, then the system's error
    EXPECT_FALSE(fs::exists(elsewhere / "SKILL.md"));
    EXPECT_EQ(out.str(), "");
}

// An empty or relative value counts as unset, while an absolute value is taken as it is.
TEST_F(SkillInstall, EnvironmentVariablesThatAreEmptyOrRelativeCountAsUnset) {
    ScopedEnv home_env("HOME", home().string());
    {
        ScopedEnv claude("CLAUDE_CONFIG_DIR", "");
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
        auto found = places_from_environment();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->home, home());
        EXPECT_EQ(found->claude_config_dir, std::nullopt);
        EXPECT_EQ(found->xdg_config_home, std::nullopt);
    }
    ScopedEnv claude("CLAUDE_CONFIG_DIR", "/somewhere/claude");
    EXPECT_EQ(places_from_environment()->claude_config_dir, fs::path("/somewhere/claude"));
}

}  // namespace
}  // namespace ombrivale::cli::skill
