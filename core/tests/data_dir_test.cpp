/*
 * Tests for data_dir, user_config_dir and log_path, which pick a per-user folder from
 * XDG_CONFIG_HOME or HOME, create it and report failures. Each test sets those variables through
 * ScopedEnv, mostly pointing them into a TempDir. Tests nest ScopedEnv in blocks so that each case
 * sets its own value while an outer one keeps another. The tests then check the resolved path,
 * whether the folder exists, its permission bits and the error chain when creation fails.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "config/data_dir.h"
#include "support/temp_env.h"

namespace ombrivale {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(DataDirTest, FollowsXdgConfigHomeWhenAbsoluteElseHome) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    {
        // With XDG_CONFIG_HOME unset, the folder falls back to HOME/.config/ombrivale, and the
        // call must also create it.
        ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
        auto dir = data_dir();
        ASSERT_TRUE(dir) << dir.error().what();
        EXPECT_EQ(*dir, home.path() / ".config" / "ombrivale");
        EXPECT_TRUE(std::filesystem::is_directory(*dir));
    }
    {
        // A relative XDG_CONFIG_HOME is treated as unset, so the HOME fallback applies again.
        ScopedEnv x("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(*data_dir(), home.path() / ".config" / "ombrivale");
    }
    {
        ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "xdg").string());
        EXPECT_EQ(*data_dir(), home.path() / "xdg" / "ombrivale");
    }
}

// The folder must never depend on where the program happens to run: a HOME that is not absolute
// is ignored like a missing one, for the home of the password database.
TEST(DataDirTest, ARelativeHomeCountsAsUnset) {
    const passwd* entry = ::getpwuid(::getuid());
    // user_config_dir stops at .config, without the ombrivale part, and is an empty path when the
    // password database gives no absolute home.
    const std::filesystem::path expected =
        entry && entry->pw_dir[0] == '/' ? std::filesystem::path(entry->pw_dir) / ".config" : std::filesystem::path();
    ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
    // The empty string and the unset value are included alongside the relative ones.
    for (const auto& home : {std::optional<std::string>("relative/home"), std::optional<std::string>("."),
                             std::optional<std::string>(""), std::optional<std::string>()}) {
        SCOPED_TRACE(home.value_or("unset"));
        ScopedEnv h("HOME", home);
        EXPECT_EQ(user_config_dir(), expected);
    }
}

TEST(DataDirTest, UncreatableFolderNamesThePath) {
    TempDir home;
    // A regular file sits where the config folder should be, so creating file/ombrivale beneath it
    // must fail.
    std::ofstream(home.path() / "file") << "x";
    ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "file").string());
    auto dir = data_dir();
    ASSERT_FALSE(dir);
    // The error holds two messages, and the outermost names the full path that could not be
    // created.
    EXPECT_EQ(dir.error().outermost(), "não foi possível criar " + (home.path() / "file" / "ombrivale").string());
    EXPECT_EQ(dir.error().messages().size(), 2u);
    // When the folder cannot be made, log_path falls back to a bare file name, relative to the
    // working directory.
    EXPECT_EQ(log_path(), "ombrivale.log");
}

// The folder holds what the user does. A new one is its owner's alone whatever the umask; one made
// earlier loses what the group and others could do, and keeps what its owner chose for themselves.
TEST(DataDirTest, TheFolderIsPrivateWhateverTheUmaskAndAnOlderOneIsMended) {
    struct Case {
        const char* name;
        std::optional<mode_t> before;  // none: no folder yet
        mode_t umask;
        mode_t after;
    };
    // For example, 0555 loses its group and other bits and keeps the owner's r-x, giving 0500.
    const Case cases[] = {
        {"new, under a umask that lets everyone in", std::nullopt, 0, 0700},
        {"new, under a umask that takes the owner's own rights", std::nullopt, 0277, 0700},
        {"made earlier for everyone to read", 0755, 022, 0700},
        {"made earlier for the group to write", 0770, 022, 0700},
        {"made read-only by its owner, for everyone", 0555, 022, 0500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir config;
        ScopedEnv x("XDG_CONFIG_HOME", config.path().string());
        const auto folder = config.path() / "ombrivale";
        if (c.before) {
            std::filesystem::create_directory(folder);
            ::chmod(folder.c_str(), *c.before);
        }
        // The umask changes only around data_dir and is restored at once, so TempDir and the next
        // cases run under the old one.
        const mode_t old = ::umask(c.umask);
        const auto dir = data_dir();
        ::umask(old);
        ASSERT_TRUE(dir) << dir.error().what();
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // Masking with 07777 drops the file-type bits, so only the permission bits are compared.
        EXPECT_EQ(st.st_mode & 07777, c.after);
        ::chmod(folder.c_str(), 0700);  // so the temporary folder goes
    }
}

TEST(DataDirTest, LogPathEndsInFolderAndFileAndCreatesTheFolder) {
    TempDir home;
    // cfg does not exist yet, so log_path has to create cfg/ombrivale itself.
    ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "cfg").string());
    std::filesystem::path path = log_path();
    EXPECT_EQ(path.filename(), "ombrivale.log");
    EXPECT_EQ(path.parent_path().filename(), "ombrivale");
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
}

TEST(DataDirTest, ConcurrentCreationSucceedsEverywhere) {
    TempDir home;
    // Eight threads race to create the same missing a/b/ombrivale chain, and each must succeed
    // even when another thread made the folder first.
    ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "a" / "b").string());
    std::vector<std::thread> threads;
    // This is a vector of int rather than bool, because vector<bool> packs bits and concurrent
    // writes to different elements would race.
    std::vector<int> ok(8, 0);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { ok[i] = data_dir().has_value(); });
    for (auto& t : threads) t.join();
    for (int v : ok) EXPECT_EQ(v, 1);
}

}  // namespace
}  // namespace ombrivale
