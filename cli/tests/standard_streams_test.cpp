/*
 * Tests that a lost write to standard output always makes the program fail. CheckedOutput is a
 * stream buffer over one descriptor, and finish_output flushes it at the end and turns the
 * command's status into 255 when anything was lost. The first two tests drive that pair in the
 * test process against /dev/full, a pipe with no reader and an ordinary file. The rest run the
 * real executable with its standard output sent to those places or closed. They then check the
 * status, what reached stderr and what the log file holds.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/standard_output.h"
#include "support/program_run.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using ombrivale::testing::ProgramRun;
using ombrivale::testing::read_file;
using ombrivale::testing::Redirect;
using ombrivale::testing::run_program;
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
    // /dev/full opens normally but fails each write with ENOSPC, which gives a full disk without
    // filling one.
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
    // Ten bytes stay buffered until the final flush, while 200000 bytes make a write fail during
    // <<. A remote status of 3 still ends as 255, and a closed pipe gives 255 with no message.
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
        // finish_output returns 255 in every case here, whatever status the command returned.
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
        // The pieces are tiny or near 65536 bytes, and each piece uses a new letter. Piece 0 is
        // 'a', piece 1 is 'b', and piece 2 is 'j' because 70001 % 26 == 9. So a dropped, doubled
        // or reordered piece changes the file.
        for (std::size_t size : {1u, 70000u, 3u, 65536u, 65535u, 2u}) {
            const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
            out << piece;
            expected += piece;
        }
        std::ostringstream err;
        // With nothing lost, the command's own status 7 passes through unchanged and err stays
        // empty.
        EXPECT_EQ(finish_output(7, out, output, err), 7);
        EXPECT_EQ(err.str(), "");
    }
    ::close(fd);
    // The total is 1+70000+3+65536+65535+2 = 201077 bytes; EXPECT_TRUE keeps gtest from printing
    // both strings on a mismatch.
    EXPECT_TRUE(read_file(file) == expected);
}

// ---- The real program ----------------------------------------------------------------------------

// Every command that prints, signed in to the stand-ins, with its output going nowhere.
class StandardStreamsRealKeyring : public ombrivale::testing::SignedInStandIns {
protected:
    // Each run uses the fixture's signed-in home, and stderr goes to a file unless a test says
    // otherwise.
    ProgramRun ombrivale(const std::vector<std::string>& args, Redirect out, Redirect err = Redirect::file()) const {
        return run_program(OMBRIVALE_EXE, args, home_.path(), out, err);
    }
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
        // Three ways to lose stdout follow. A full disk names ENOSPC, a closed pipe fails
        // silently, and a closed descriptor names EBADF; all three must end with status 255.
        const ProgramRun to_full_disk = ombrivale(args, Redirect::descriptor(full));
        EXPECT_EQ(to_full_disk.status, 255);
        EXPECT_EQ(to_full_disk.err, "escrever no stdout: No space left on device\n");
        const ProgramRun to_closed_pipe = ombrivale(args, Redirect::descriptor(pipe.write_end));
        EXPECT_EQ(to_closed_pipe.status, 255);
        EXPECT_EQ(to_closed_pipe.err, "");
        const ProgramRun to_nowhere = ombrivale(args, Redirect::closed());
        EXPECT_EQ(to_nowhere.status, 255);
        EXPECT_EQ(to_nowhere.err, "escrever no stdout: Bad file descriptor\n");
    }
    ::close(full);
    // The full-disk loss must also reach the log as an ERROR line.
    EXPECT_NE(read_file(log_file()).find("ERROR ombrivale_cli: escrever no stdout: No space left on device"),
              std::string::npos);
}

TEST_F(StandardStreamsRealKeyring, AClosedStandardDescriptorNeverBecomesTheLog) {
    // Output and an error that, with the descriptor closed, used to land in the log file instead.
    // Output that goes nowhere is lost as on a full disk: the command fails, and says so.
    const ProgramRun without_stdout = ombrivale({"workspace", "use", "acme"}, Redirect::closed());
    EXPECT_EQ(without_stdout.status, 255);
    EXPECT_EQ(without_stdout.err, "escrever no stdout: Bad file descriptor\n");
    // Even with stderr closed, an unknown workspace still fails with 255 rather than writing into
    // the log.
    const ProgramRun without_stderr = ombrivale({"ls", "--workspace", "zzz"}, Redirect::file(), Redirect::closed());
    EXPECT_EQ(without_stderr.status, 255);

    const std::string log = read_file(log_file());
    // The log records the command but not the text it printed.
    EXPECT_NE(log.find("INFO ombrivale_cli: comando: workspace use"), std::string::npos) << log;
    EXPECT_EQ(log.find("Workspace atual"), std::string::npos) << log;
    // The error is in the log once, as its ERROR line, not as the text printed for people.
    const std::string message = "Workspace \"zzz\" não encontrado ou sem acesso.";
    EXPECT_NE(log.find("ERROR ombrivale_cli: " + message), std::string::npos) << log;
    // The error's text must not open a log line on its own, which shows it appears only after its
    // ERROR prefix.
    EXPECT_EQ(log.find("\n" + message), std::string::npos) << log;
}

}  // namespace
}  // namespace ombrivale::cli
