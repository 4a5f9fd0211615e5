#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/standard_output.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"

extern char** environ;

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using ombrivale::testing::read_file;
using ombrivale::testing::TempDir;

// A pipe whose reader is gone: writing to it fails with EPIPE (SIGPIPE is ignored in the tests too).
struct ClosedPipe {
    ClosedPipe() {
        ::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        ::close(ends[0]);
        write_end = ends[1];
    }
    ~ClosedPipe() { ::close(write_end); }
    int write_end = -1;
};

// ---- The checked standard output, without a process ----------------------------------------------

TEST(CheckedOutput, AFailedWriteOrFlushMakesTheProgramFail) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ClosedPipe pipe;
    struct Case {
        const char* name;
        int fd;
        std::size_t size;  // written before the end
        int status;        // what the command returned
        int finished;
        std::string err;
    };
    const Case cases[] = {
        {"a full disk, found by the final flush", full, 10, 0, 255, "escrever no stdout: No space left on device\n"},
        {"a full disk, found while writing more than the buffer", full, 200000, 0, 255,
         "escrever no stdout: No space left on device\n"},
        {"a remote status does not hide the loss", full, 10, 3, 255, "escrever no stdout: No space left on device\n"},
        {"a closed pipe ends quietly, but not with 0", pipe.write_end, 10, 0, 255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckedOutput output(c.fd);
        std::ostream out(&output);
        out << std::string(c.size, 'x') << '\n';
        std::ostringstream err;
        EXPECT_EQ(finish_output(c.status, out, output, err), c.finished);
        EXPECT_EQ(err.str(), c.err);
    }
    ::close(full);
}

TEST(CheckedOutput, EverythingWrittenArrivesInOrder) {
    TempDir dir;
    const fs::path file = dir.path() / "out";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::string expected;
    {
        CheckedOutput output(fd);
        std::ostream out(&output);
        for (std::size_t size : {1u, 70000u, 3u, 65536u, 65535u, 2u}) {
            const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
            out << piece;
            expected += piece;
        }
        std::ostringstream err;
        EXPECT_EQ(finish_output(7, out, output, err), 7);
        EXPECT_EQ(err.str(), "");
    }
    ::close(fd);
    EXPECT_TRUE(read_file(file) == expected);
}

// ---- The real program ----------------------------------------------------------------------------

struct Ran {
    int status = -1;  // -1 when a signal ended it
    std::string err;
};

// `ombrivale args...` with standard input from /dev/null, standard error in a file, and standard
// output on `out_fd`, or closed when it is -1; `close_err` closes standard error instead.
Ran run_program(const std::vector<std::string>& args, int out_fd, const fs::path& folder, bool close_err = false) {
    std::vector<std::string> words{OMBRIVALE_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const fs::path err_file = folder / "stderr";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&files, out_fd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addclose(&files, STDOUT_FILENO);
    if (close_err)
        posix_spawn_file_actions_addclose(&files, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Ran ran;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << OMBRIVALE_EXE;
        return ran;
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    ran.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    ran.err = read_file(err_file);
    return ran;
}

// Every command that prints, signed in to the stand-ins, with its output going nowhere.
class StandardStreamsRealKeyring : public ombrivale::testing::SignedInStandIns {
protected:
    fs::path log_file() const { return home_.path() / "config" / "ombrivale" / "ombrivale.log"; }
};

TEST_F(StandardStreamsRealKeyring, LostOutputIsAFailureNeverStatus0) {
    const std::vector<std::vector<std::string>> commands = {
        {"ls", "--workspace", "acme"},
        {"ls", "--json", "--workspace", "acme"},
        {"workspace", "ls"},
        {"workspace", "ls", "--json"},
        {"workspace", "use", "acme"},
        {"credential", "ls", "--workspace", "acme"},
        {"credential", "ls", "--json", "--workspace", "acme"},
        {"skill"},
        {"completion", "bash"},
        {"--help"},
        {"--version"},
    };
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ClosedPipe pipe;
    for (const auto& args : commands) {
        std::string line;
        for (const auto& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        const Ran to_full_disk = run_program(args, full, home_.path());
        EXPECT_EQ(to_full_disk.status, 255);
        EXPECT_EQ(to_full_disk.err, "escrever no stdout: No space left on device\n");
        const Ran to_closed_pipe = run_program(args, pipe.write_end, home_.path());
        EXPECT_EQ(to_closed_pipe.status, 255);
        EXPECT_EQ(to_closed_pipe.err, "");
    }
    ::close(full);
    EXPECT_NE(read_file(log_file()).find("ERROR ombrivale_cli: escrever no stdout: No space left on device"),
              std::string::npos);
}

TEST_F(StandardStreamsRealKeyring, AClosedStandardDescriptorNeverBecomesTheLog) {
    // Output and an error that, with the descriptor closed, used to land in the log file instead.
    const Ran without_stdout = run_program({"workspace", "use", "acme"}, -1, home_.path());
    EXPECT_EQ(without_stdout.status, 0) << without_stdout.err;
    const Ran without_stderr = run_program({"ls", "--workspace", "zzz"}, STDOUT_FILENO, home_.path(), true);
    EXPECT_EQ(without_stderr.status, 255);

    const std::string log = read_file(log_file());
    EXPECT_NE(log.find("INFO ombrivale_cli: comando: workspace use"), std::string::npos) << log;
    EXPECT_EQ(log.find("Workspace atual"), std::string::npos) << log;
    // The error is in the log once, as its ERROR line, not as the text printed for people.
    const std::string message = "Workspace \"zzz\" não encontrado ou sem acesso.";
    EXPECT_NE(log.find("ERROR ombrivale_cli: " + message), std::string::npos) << log;
    EXPECT_EQ(log.find("\n" + message), std::string::npos) << log;
}

}  // namespace
}  // namespace ombrivale::cli
