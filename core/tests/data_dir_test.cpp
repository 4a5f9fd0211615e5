#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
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
        ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
        auto dir = data_dir();
        ASSERT_TRUE(dir) << dir.error().what();
        EXPECT_EQ(*dir, home.path() / ".config" / "ombrivale");
        EXPECT_TRUE(std::filesystem::is_directory(*dir));
    }
    {
        ScopedEnv x("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(*data_dir(), home.path() / ".config" / "ombrivale");
    }
    {
        ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "xdg").string());
        EXPECT_EQ(*data_dir(), home.path() / "xdg" / "ombrivale");
    }
}

TEST(DataDirTest, UncreatableFolderNamesThePath) {
    TempDir home;
    std::ofstream(home.path() / "file") << "x";
    ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "file").string());
    auto dir = data_dir();
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().outermost(), "não foi possível criar " + (home.path() / "file" / "ombrivale").string());
    EXPECT_EQ(dir.error().messages().size(), 2u);
    EXPECT_EQ(log_path(), "ombrivale.log");
}

TEST(DataDirTest, LogPathEndsInFolderAndFileAndCreatesTheFolder) {
    TempDir home;
    ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "cfg").string());
    std::filesystem::path path = log_path();
    EXPECT_EQ(path.filename(), "ombrivale.log");
    EXPECT_EQ(path.parent_path().filename(), "ombrivale");
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
}

TEST(DataDirTest, ConcurrentCreationSucceedsEverywhere) {
    TempDir home;
    ScopedEnv x("XDG_CONFIG_HOME", (home.path() / "a" / "b").string());
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { ok[i] = data_dir().has_value(); });
    for (auto& t : threads) t.join();
    for (int v : ok) EXPECT_EQ(v, 1);
}

}  // namespace
}  // namespace ombrivale
