#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fs/atomic_file.h"
#include "fs/read_file.h"
#include "fs/regular_file.h"
#include "support/hostile_file.h"
#include "support/temp_env.h"

namespace ombrivale::fs {
namespace {

using testing::exit_within_bounds;
using testing::read_file;
using testing::TempDir;

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

std::size_t entries_in(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// The names in `folder`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(AtomicFileTest, ReplacesContentAndSetsExactlyTheModeWhateverTheUmaskOrTheOldFile) {
    struct Case {
        const char* name;
        mode_t before;
        mode_t umask;
        mode_t mode;
    };
    const Case cases[] = {
        {"a file others could read becomes private", 0644, 022, 0600},
        {"a mode wider than the umask allows", 0664, 077, 0640},
        // The owner can always read it again: mode 000 kept would lose the next change unseen.
        {"a file of mode 000", 0000, 022, 0600},
        {"a umask that takes the owner's own rights", 0600, 0277, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto path = dir.path() / "file";
        std::ofstream(path) << "old content that is longer";
        ::chmod(path.c_str(), c.before);
        ScopedUmask umask(c.umask);
        ASSERT_TRUE(replace_file(path, bytes_of("new"), c.mode));
        EXPECT_EQ(read_file(path), "new");
        EXPECT_EQ(mode_of(path), c.mode);
        EXPECT_EQ(entries_in(dir.path()), 1u) << "a temporary file was left behind";
    }
}

TEST(AtomicFileTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    TempDir dir;
    auto target = dir.path() / "target";
    std::ofstream(target) << "untouched";
    auto path = dir.path() / "file";
    std::filesystem::create_symlink(target, path);
    ASSERT_TRUE(replace_file(path, bytes_of("new"), 0600));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(read_file(target), "untouched");
}

TEST(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    EXPECT_FALSE(replace_file(dir.path() / "missing" / "file", bytes_of("new"), 0600));

    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    auto path = dir.path() / "file";
    std::ofstream(path) << "old";
    ::chmod(dir.path().c_str(), 0500);
    auto written = replace_file(path, bytes_of("new"), 0600);
    ::chmod(dir.path().c_str(), 0700);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().what(), "não foi possível gravar " + path.string() + ": Permission denied");
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// Readers racing with writers see one whole version or the other, never a mix or an empty file.
TEST(AtomicFileTest, ConcurrentReadersNeverSeeATornFile) {
    TempDir dir;
    auto path = dir.path() / "file";
    const std::string first(256 * 1024, 'a'), second(128 * 1024, 'b');
    ASSERT_TRUE(replace_file(path, bytes_of(first), 0600));
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(replace_file(path, bytes_of(i % 2 ? first : second), 0600));
        done = true;
    });
    int reads = 0;
    while (!done) {
        auto seen = read_file(path);
        EXPECT_TRUE(seen == first || seen == second) << "read " << seen.size() << " bytes";
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// A writer killed mid-write leaves its temporary file; the next writer removes it, and nothing else:
// not a write still in progress, not what merely looks like one.
TEST(AtomicFileTest, TheNextWriterRemovesOnlyTheLeftoversOfDeadWriters) {
    TempDir dir;
    const auto path = dir.path() / "state.json";
    const auto at = [&](const char* name) { return dir.path() / name; };
    std::ofstream(at(".state.json.0123456789abcdef.tmp")) << "left by a killed writer";
    std::ofstream(at(".state.json.0123456789abcdeg.tmp")) << "not a name a writer makes";
    std::ofstream(at(".state.json.0123456789abcde.tmp")) << "one digit short";
    std::ofstream(at(".other.json.0123456789abcdef.tmp")) << "another file's";
    std::ofstream(at("elsewhere")) << "untouched";
    std::filesystem::create_symlink(at("elsewhere"), at(".state.json.1111111111111111.tmp"));
    ASSERT_EQ(::mkfifo(at(".state.json.2222222222222222.tmp").c_str(), 0600), 0);
    std::filesystem::create_directory(at(".state.json.3333333333333333.tmp"));

    auto in_progress = ReplacementFile::create(path, 0600);
    ASSERT_TRUE(in_progress);
    ASSERT_TRUE(in_progress->write(bytes_of("a write in progress")));
    const auto before = names_in(dir.path());

    EXPECT_EXIT(exit_within_bounds([&] { return bool(replace_file(path, bytes_of("next"), 0600)); }),
                ::testing::ExitedWithCode(0), "");
    auto expected = before;
    std::erase(expected, ".state.json.0123456789abcdef.tmp");
    expected.push_back("state.json");
    std::ranges::sort(expected);
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_EQ(read_file(at("elsewhere")), "untouched");

    ASSERT_TRUE(std::move(*in_progress).commit()) << "the write in progress still lands";
    EXPECT_EQ(read_file(path), "a write in progress");
}

TEST(ReadFileTest, ReadsEveryByteOfARegularFileWithinItsLimit) {
    TempDir dir;
    // Several reads long, with NUL and bytes that are not UTF-8.
    std::string content;
    for (int i = 0; i < 20'000; ++i) content += static_cast<char>(i % 256);
    const auto path = dir.path() / "file";
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_EQ(fs::read_file(path, content.size()), content);
    EXPECT_EQ(fs::read_file(path, content.size() - 1).error(), FileError::TooLarge);
    EXPECT_EQ(fs::read_file(path, content.size() - 1).error().message(), "arquivo grande demais");

    const auto link = dir.path() / "link";
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(fs::read_file(link, content.size()), content) << "a link to a regular file is read through";
}

// Every case must return at once: a FIFO without a writer blocks a plain open, and a device such as
// /dev/zero never ends.
TEST(ReadFileTest, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    for (const auto& c : testing::non_regular_files) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / std::to_string(&c - testing::non_regular_files);
        ASSERT_TRUE(c.put(path));
        const auto read = fs::read_file(path, 1024);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), FileError::NotRegular);
        EXPECT_EQ(read.error().message(), "não é um arquivo comum");
    }

    const auto dangling = dir.path() / "dangling";
    std::filesystem::create_symlink(dir.path() / "nothing", dangling);
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::errc error;
    };
    const Case cases[] = {
        {"a folder", dir.path(), std::errc::is_a_directory},
        {"a missing file", dir.path() / "missing", std::errc::no_such_file_or_directory},
        {"a dangling link", dangling, std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::read_file(c.path, 1024).error(), c.error);
    }
}

}  // namespace
}  // namespace ombrivale::fs
