// Where private scratch folders go, and what they are like.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "fs/private_folder.h"
#include "support/result_text.h"
#include "support/temp_env.h"

namespace ombrivale {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(PrivateFolder, GoesToTheUsersRuntimeFolderElseTheTemporaryOne) {
    struct Case {
        const char* name;
        std::optional<std::string> runtime_dir;
        std::optional<std::string> tmpdir;
        const char* root;
    };
    const Case cases[] = {
        {"the runtime folder", "/run/user/1000", "/var/tmp", "/run/user/1000"},
        {"a relative runtime folder", "run", "/var/tmp", "/var/tmp"},
        {"no runtime folder", std::nullopt, "/var/tmp", "/var/tmp"},
        {"an empty TMPDIR", "", "", "/tmp"},
        {"neither", std::nullopt, std::nullopt, "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv runtime_dir("XDG_RUNTIME_DIR", c.runtime_dir);
        ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(fs::scratch_root(), c.root);
    }
}

TEST(PrivateFolder, IsNewEachTimeAndOnlyItsOwnerMayEnter) {
    TempDir root;
    const auto first = fs::make_private_folder(root.path(), "ombrivale-x-");
    const auto second = fs::make_private_folder(root.path(), "ombrivale-x-");
    ASSERT_EQ(testing::failure_of(first), "<no failure>");
    ASSERT_EQ(testing::failure_of(second), "<no failure>");
    EXPECT_NE(*first, *second);
    for (const auto& folder : {*first, *second}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(folder.parent_path(), root.path());
        EXPECT_TRUE(folder.filename().string().starts_with("ombrivale-x-"));
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700U);
    }
    EXPECT_EQ(testing::failure_of(fs::make_private_folder(root.path() / "gone", "x-")), "No such file or directory");
}

}  // namespace
}  // namespace ombrivale
