/*
 * Tests the local state file: reading falls back to defaults either for the whole file or field by
 * field, writing produces one compact JSON object, and the accessors and setters resolve the file
 * through the data directory found from XDG_CONFIG_HOME. Each fixture points XDG_CONFIG_HOME at a
 * fresh temporary folder, so path_ is state.json in that folder's data directory. The shared log
 * capture is cleared first so warnings can be compared whole. Later tests check file modes,
 * leftover temporaries and concurrent readers, expecting each write to replace the file as a whole
 * rather than rewrite it in place.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/data_dir.h"
#include "fs/atomic_file.h"
#include "local_state/state_file.h"
#include "support/hostile_file.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace ombrivale::local_state {
namespace {

using i18n::Language;
using testing::exit_within_bounds;
using testing::LogCapture;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

using Aliases = std::vector<std::string>;

// The exact bytes write_at produces for a default LocalState: keys in field order, no whitespace,
// workspace written as null rather than left out, and enum values as lowercase words.
constexpr const char* default_file =
    R"({"workspace":null,"preferences":{"theme":"system","language":"system","retina_default":false,)"
    R"("view":"grid","collapsed_sections":[]},"recent_workspaces":[]})";

// Bypasses write_at so tests can plant malformed or hand-ordered JSON; binary mode with trunc
// makes the file hold exactly content, so an empty view gives an empty file.
void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// An expected state that differs from the defaults only in workspace and the recent list;
// preferences keep their defaults.
LocalState with_recent(std::optional<std::string> workspace, Aliases recent) {
    LocalState state;
    state.workspace = std::move(workspace);
    state.recent_workspaces = std::move(recent);
    return state;
}

// An expected state with only preferences changed; workspace stays nullopt and the recent list
// stays empty.
LocalState with_preferences(Preferences preferences) {
    LocalState state;
    state.preferences = std::move(preferences);
    return state;
}

// A data directory of its own under a throwaway configuration folder; the log starts empty.
class StateFileTest : public ::testing::Test {
protected:
    // Members are initialised before SetUp runs, so config_ has already redirected XDG_CONFIG_HOME
    // when data_dir resolves the folder.
    void SetUp() override {
        auto dir = data_dir();
        ASSERT_TRUE(dir) << dir.error().what();
        path_ = *dir / "state.json";
        // LogCapture is one instance for the whole process, so lines left by earlier tests are
        // dropped here.
        LogCapture::instance().clear();
    }

    std::vector<std::string> log_lines() const { return LogCapture::instance().lines(); }
    // Rebuilds the exact line the reader logs, so tests compare whole lines; for example what
    // "ilegível" with reason "Is a directory" gives the line expected when state.json is a
    // directory.
    std::string warning(std::string_view what, std::string_view reason) const {
        return "WARN ombrivale_core::state: estado local " + std::string(what) + " (" + path_.string() +
               "), usando o padrão: " + std::string(reason);
    }

    // Declared before config_ so the folder exists when config_ takes its path; members are
    // destroyed in reverse, so the variable is restored before the folder goes.
    TempDir home_;
    ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    std::filesystem::path path_;
};

// A missing file is the normal first run, so it gives defaults with no warning and reading does
// not create it.
TEST_F(StateFileTest, NoFileGivesDefaultsQuietly) {
    EXPECT_EQ(current_workspace().value(), std::nullopt);
    EXPECT_EQ(recent_workspaces().value(), Aliases{});
    EXPECT_EQ(preferences().value(), Preferences{});
    EXPECT_EQ(read_at(path_), LocalState{});
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(std::filesystem::is_directory(path_.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(StateFileTest, ReadingFallsBackFieldByFieldAndWarnsOnlyForTextThatIsNotJson) {
    struct Case {
        const char* name;
        const char* content;
        LocalState expected;
        // The parser's message when the whole file is refused.
        const char* invalid = nullptr;
    };
    // Two kinds of fallback appear here. Text that is not JSON at all resets the whole state and
    // logs the parser's message, while valid JSON of the wrong shape drops only that field,
    // silently. A workspace absent from recent_workspaces is put in front and the list cut to
    // three, so w with a, b, c reads as w, a, b; a workspace already listed leaves a longer list
    // untouched. One wrong element drops the whole recent list.
    const Case cases[] = {
        {"empty object", "{}", {}},
        {"empty file", "", {}, "EOF while parsing a value at line 1 column 0"},
        {"second value after the object", "{} {}", {}, "trailing characters at line 1 column 4"},
        {"file cut short by a writer",
         R"({"workspace":"a","recent_work)",
         {},
         "EOF while parsing a string at line 1 column 29"},
        {"syntax error inside a known value",
         R"({"preferences":{"theme":}})",
         {},
         "expected value at line 1 column 25"},
        {"top-level array", R"(["a",{"theme":"dark"},["a"]])", {}},
        {"top-level string", R"("workspace")", {}},
        {"workspace of another type", R"({"workspace":5,"recent_workspaces":["a"]})", with_recent(std::nullopt, {"a"})},
        {"workspace null", R"({"workspace":null})", {}},
        {"empty workspace alias counts", R"({"workspace":""})", with_recent("", {""})},
        {"workspace missing from recent goes in front, three kept",
         R"({"workspace":"w","recent_workspaces":["a","b","c"]})", with_recent("w", {"w", "a", "b"})},
        {"workspace among a long recent list keeps it whole",
         R"({"workspace":"c","recent_workspaces":["a","b","c","d","e"]})", with_recent("c", {"a", "b", "c", "d", "e"})},
        {"recent list with a number", R"({"recent_workspaces":["a",1,"b"]})", {}},
        {"recent list as an object", R"({"recent_workspaces":{"a":"b"}})", {}},
        {"last of a repeated key wins", R"({"workspace":"a","workspace":"b","recent_workspaces":["b"]})",
         with_recent("b", {"b"})},
        {"a repeated key of the wrong type resets", R"({"workspace":"a","workspace":7})", {}},
        {"unknown keys at any depth", R"({"x":[[[{"y":null}]]],"preferences":{"z":{"theme":"dark"},"view":"list"}})",
         with_preferences({Theme::System, Language::System, false, View::List, {}})},
        {"every preference set",
         R"({"preferences":{"theme":"dark","language":"pt","retina_default":true,"view":"list",)"
         R"("collapsed_sections":["favorites","category:7"]}})",
         with_preferences({Theme::Dark, Language::Pt, true, View::List, {"favorites", "category:7"}})},
        {"light and en", R"({"preferences":{"theme":"light","language":"en"}})",
         with_preferences({Theme::Light, Language::En, false, View::Grid, {}})},
        {"words are exact",
         R"({"preferences":{"theme":"Dark","language":"EN","retina_default":"true","view":"List"}})",
         {}},
        {"other forms of a word", R"({"preferences":{"theme":{"dark":null},"language":["pt"],"view":null}})", {}},
        {"preferences not an object", R"({"preferences":["dark","pt",true,"list",[]]})", {}},
        {"collapsed sections with null", R"({"preferences":{"collapsed_sections":["others",null],"view":"list"}})",
         with_preferences({Theme::System, Language::System, false, View::List, {}})},
        {"escaped key and text", R"({"work\u0073pace":"\u00e1\"b"})", with_recent("á\"b", {"á\"b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so a warning from one case is not counted against the next.
        LogCapture::instance().clear();
        write_file(path_, c.content);
        EXPECT_EQ(read_at(path_), c.expected);
        // Only cases carrying a parser message expect exactly one warning; every other case,
        // however malformed its fields, must log nothing.
        if (c.invalid) {
            EXPECT_EQ(log_lines(), std::vector{warning("inválido", c.invalid)});
        } else {
            EXPECT_TRUE(log_lines().empty());
        }
    }
}

// An unreadable file warns with the system's error text, unlike invalid text, which warns with the
// parser's message.
TEST_F(StateFileTest, UnreadableFileWarnsAndGivesDefaults) {
    std::filesystem::create_directory(path_);
    EXPECT_EQ(current_workspace().value(), std::nullopt);
    EXPECT_EQ(log_lines(), std::vector{warning("ilegível", "Is a directory")});

    std::filesystem::remove(path_);
    // Root is not stopped by mode bits, so the permission half cannot be observed; the directory
    // half has already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without permission";
    write_file(path_, R"({"workspace":"a"})");
    std::filesystem::permissions(path_, std::filesystem::perms::none);
    // The directory warning from the first half is still captured and must not be counted again.
    LogCapture::instance().clear();
    EXPECT_EQ(read_at(path_), LocalState{});
    EXPECT_EQ(log_lines(), std::vector{warning("ilegível", "Permission denied")});
}

// Exact bytes are compared, not just a round trip, so key order and compactness are part of the
// file format.
TEST_F(StateFileTest, WritesOneCompactObjectInTheFileOrder) {
    ASSERT_TRUE(write_at(path_, LocalState{}));
    EXPECT_EQ(read_file(path_), default_file);

    // The aggregate order is workspace, preferences, recent_workspaces, the same order in which
    // the keys are written.
    LocalState state{"a", {Theme::Dark, Language::En, true, View::List, {"favorites", "category:7"}}, {"a", "b"}};
    ASSERT_TRUE(write_at(path_, state));
    EXPECT_EQ(read_file(path_),
              R"({"workspace":"a","preferences":{"theme":"dark","language":"en","retina_default":true,"view":"list",)"
              R"("collapsed_sections":["favorites","category:7"]},"recent_workspaces":["a","b"]})");
}

TEST_F(StateFileTest, WhatIsWrittenReadsBackTheSame) {
    // Chosen to stress escaping and limits: an empty alias; quotes, backslash, newline, tab, a
    // control byte and non-ASCII text; and a recent list of five that must come back unchanged,
    // not cut to three.
    const LocalState states[] = {
        {},
        {"", {Theme::Light, Language::System, false, View::Grid, {}}, {""}},
        {"açaí \"x\"\\\n\t\x01/",
         {Theme::System, Language::Pt, false, View::Grid, {"others", "category:ü"}},
         {"açaí \"x\"\\\n\t\x01/", "b", "c"}},
        {std::nullopt, {Theme::Dark, Language::En, true, View::List, {}}, {"a", "b", "c", "d", "e"}},
    };
    for (const LocalState& state : states) {
        ASSERT_TRUE(write_at(path_, state));
        // The file's bytes are printed on failure so the text that did not round trip is visible.
        EXPECT_EQ(read_at(path_), state) << read_file(path_);
    }
    EXPECT_TRUE(log_lines().empty());
}

// Mode 000 must not turn "workspace use" into a choice reported as made and then lost.
TEST_F(StateFileTest, AFileOfModeZeroIsReplacedReadableByItsOwner) {
    // Creates the file through the normal setter first, so the chmod then acts on a file this code
    // wrote.
    ASSERT_TRUE(set_current_workspace("a"));
    std::filesystem::permissions(path_, std::filesystem::perms::none);
    ASSERT_TRUE(set_current_workspace("labs"));
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // 07777 masks off the file-type bits, leaving only the permission, setuid, setgid and sticky
    // bits to compare with 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(current_workspace().value(), "labs");
}

// The workspaces a user works in are nobody else's: a new file is private whatever the umask, and
// one an earlier version left readable by others is mended by the next write.
TEST_F(StateFileTest, TheFileIsPrivateWhateverTheUmaskAndAnOlderOneIsMended) {
    // With umask 0 nothing is masked away, so a result of 0600 cannot come from the umask.
    const mode_t old_mask = ::umask(0);
    const auto created = set_current_workspace("a");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    ::chmod(path_.c_str(), 0644);
    const auto replaced = set_current_workspace("b");
    ::umask(old_mask);
    // Results are asserted only after the umask is restored, since a failing ASSERT returns at
    // once and would leave the process with umask 0.
    ASSERT_TRUE(created) << created.error().what();
    ASSERT_TRUE(replaced) << replaced.error().what();
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Write errors carry the target path and the system message: first the parent folder is missing,
// then the target is a directory.
TEST_F(StateFileTest, WriteFailureNamesTheFile) {
    const auto elsewhere = path_.parent_path() / "missing" / "state.json";
    const auto written = write_at(elsewhere, LocalState{});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().what(), "não foi possível gravar " + elsewhere.string() + ": No such file or directory");

    std::filesystem::create_directory(path_);
    const auto chosen = set_current_workspace("labs");
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error().what(), "não foi possível gravar " + path_.string() + ": Is a directory");
}

// A FIFO or a device in the file's place is an unreadable file: defaults at once, with the warning,
// and the next change puts a regular file there.
// A program killed while it wrote the file left its temporary copy beside it for good.
TEST_F(StateFileTest, TheNextWriteRemovesWhatAKilledWriterLeft) {
    // A real file exists before the child runs, so afterwards the directory holds exactly that
    // file plus the leftover.
    ASSERT_TRUE(write_at(path_, with_recent("acme", {"acme"})));
    // EXPECT_EXIT runs the block in a child process; the kill lands after a partial write into the
    // temporary beside path_, and std::exit(1) makes the test fail if create or write did not
    // succeed.
    EXPECT_EXIT(
        {
            auto file = fs::ReplacementFile::create(path_, 0600);
            if (file && file->write({reinterpret_cast<const unsigned char*>("{\"work"), 7})) ::raise(SIGKILL);
            std::exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(path_.parent_path()), {}); };
    ASSERT_EQ(entries(), 2) << "the killed writer left its temporary file";

    // The next successful write must clear the leftover, bringing the directory back to a single
    // entry.
    ASSERT_TRUE(set_current_workspace("beta"));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(current_workspace().value(), "beta");
}

TEST_F(StateFileTest, AFileThatIsNoRegularFileIsUnreadable) {
    for (const auto& c : testing::non_regular_files) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path_);
        ASSERT_TRUE(c.put(path_));
        LogCapture::instance().clear();
        // The reads run in a child bounded by exit_within_bounds, because opening a FIFO can
        // block; the child prints the captured lines to stderr so a failure shows them.
        EXPECT_EXIT(exit_within_bounds([&] {
                        const bool defaults = read_at(path_) == LocalState{} &&
                                              current_workspace().value() == std::nullopt;
                        const auto lines = log_lines();
                        for (const auto& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
                        // Two warnings are expected, one from read_at and one from
                        // current_workspace, since each reads the file.
                        return defaults && lines == std::vector(2, warning("ilegível", "não é um arquivo comum"));
                    }),
                    ::testing::ExitedWithCode(0), "");
        if (HasFailure()) return;  // the parent would block where the child did
        // Runs in the parent only once the child showed that reads do not hang.
        ASSERT_TRUE(set_current_workspace("labs"));
        EXPECT_EQ(current_workspace().value(), "labs");
    }
}

// The planted file has keys out of order and unknown keys at both levels; after set_preferences,
// extra and x are gone, the rest keeps its values and the keys come back in the written order.
TEST_F(StateFileTest, SettingPreferencesKeepsTheRestAndDropsUnknownKeys) {
    write_file(path_,
               R"({"extra":1,"recent_workspaces":["b","a"],"workspace":"a","preferences":{"view":"list","x":2}})");
    const Preferences chosen{Theme::Light, Language::Pt, true, View::Grid, {"favorites"}};
    ASSERT_TRUE(set_preferences(chosen));
    EXPECT_EQ(read_file(path_),
              R"({"workspace":"a","preferences":{"theme":"light","language":"pt","retina_default":true,"view":"grid",)"
              R"("collapsed_sections":["favorites"]},"recent_workspaces":["b","a"]})");
    EXPECT_EQ(preferences().value(), chosen);
}

TEST_F(StateFileTest, CurrentWorkspaceGoesToTheFrontOfAtMostThreeRecent) {
    struct Case {
        const char* name;
        const char* content;
        const char* alias;
        Aliases expected;
    };
    // Every copy of the alias is removed before it goes in front, then the list is cut to three:
    // a, b, a, a with alias a becomes a, b, and x on a, b, c gives x, a, b. Comparison is by
    // bytes, so "A" and "a " stay apart from "a".
    const Case cases[] = {
        {"one already listed moves up", R"({"workspace":"a","recent_workspaces":["a","b","c"]})", "b", {"b", "a", "c"}},
        {"a new one pushes the oldest out",
         R"({"workspace":"a","recent_workspaces":["a","b","c"]})",
         "x",
         {"x", "a", "b"}},
        {"empty file", "", "a", {"a"}},
        {"every copy removed", R"({"recent_workspaces":["a","b","a","a"]})", "a", {"a", "b"}},
        {"long list cut to three",
         R"({"workspace":"c","recent_workspaces":["a","b","c","d","e"]})",
         "e",
         {"e", "a", "b"}},
        {"aliases compared byte for byte", R"({"recent_workspaces":["A","a "]})", "a", {"a", "A", "a "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(path_, c.content);
        ASSERT_TRUE(set_current_workspace(c.alias));
        EXPECT_EQ(current_workspace().value(), c.alias);
        EXPECT_EQ(recent_workspaces().value(), c.expected);
    }
}

// A regular file as XDG_CONFIG_HOME makes data_dir fail; every accessor must pass that same error
// on instead of falling back to defaults, and nothing is logged.
TEST_F(StateFileTest, WithoutDataDirectoryEveryOperationFailsWithItsError) {
    write_file(home_.path() / "file", "x");
    ScopedEnv config("XDG_CONFIG_HOME", (home_.path() / "file").string());
    const std::string expected = data_dir().error().what();
    EXPECT_EQ(preferences().error().what(), expected);
    EXPECT_EQ(set_preferences({}).error().what(), expected);
    EXPECT_EQ(current_workspace().error().what(), expected);
    EXPECT_EQ(recent_workspaces().error().what(), expected);
    EXPECT_EQ(set_current_workspace("a").error().what(), expected);
    EXPECT_TRUE(log_lines().empty());
}

// Writers replace the file while readers read it: a reader must always find one writer's whole
// file, never a torn or empty one that would quietly read as the defaults.
TEST_F(StateFileTest, ConcurrentReadersNeverSeeATornFile) {
    // Four writers each rewrite their own state forty times while four readers loop; every state a
    // reader sees must equal one of the four written.
    constexpr int writers = 4;
    constexpr int readers = 4;
    constexpr int writes_each = 40;
    // Large enough that a file rewritten in place is caught half-written.
    Aliases sections(3000, std::string(8, 's'));
    std::vector<LocalState> written;
    for (int i = 0; i < writers; ++i) {
        const std::string alias = "w" + std::to_string(i);
        written.push_back({alias, {Theme::System, Language::System, false, View::Grid, sections}, {alias}});
    }
    // Seeded with written[0] so a reader starting before any writer finds a valid state; a missing
    // file would read as defaults and count as a failure.
    ASSERT_TRUE(write_at(path_, written[0]));

    std::atomic<int> writers_left = writers;
    std::atomic<int> failures = 0;
    std::vector<std::jthread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int n = 0; n < writes_each; ++n) {
                if (!write_at(path_, written[static_cast<std::size_t>(w)])) ++failures;
            }
            --writers_left;
        });
    }
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back([&] {
            // do-while makes each reader read at least once, even if every writer finishes first.
            do {
                const LocalState seen = read_at(path_);
                // Defaults match none of the written states, so an empty or missing file is
                // counted too.
                if (std::ranges::find(written, seen) == written.end()) ++failures;
            } while (writers_left > 0);
        });
    }
    // Clearing the vector destroys the jthreads, which joins them, so the counters and the
    // directory are inspected only after every thread ends.
    threads.clear();
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(log_lines().empty());
    // One entry means no writer's temporary file survived.
    const auto entries = std::distance(std::filesystem::directory_iterator(path_.parent_path()), {});
    EXPECT_EQ(entries, 1) << "temporary files left behind";
}

}  // namespace
}  // namespace ombrivale::local_state
