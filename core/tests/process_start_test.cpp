#include "platform/process_start.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

namespace ombrivale::platform {
namespace {

bool is_null_device(int fd) {
    struct stat seen {
    }, null{};
    return ::fstat(fd, &seen) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(seen.st_mode) &&
           seen.st_rdev == null.st_rdev;
}

// What start_process leaves in a child whose parent closed `closed` first: one letter per finding.
// Standard error may be among the closed, so the child reports through its exit status.
std::string start_in_child(const std::vector<int>& closed) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int fd : closed) ::close(fd);
        int findings = 0;
        if (!start_process()) findings |= 1;
        for (int fd : closed)
            if (!is_null_device(fd)) findings |= 2;
        // Output meant for a closed standard output still fails, as it would on the closed
        // descriptor: a command must not report success with its results gone.
        const bool stdout_closed = std::ranges::find(closed, STDOUT_FILENO) != closed.end();
        if (stdout_closed && (::write(STDOUT_FILENO, "x", 1) != -1 || errno != EBADF)) findings |= 16;
        // The next file opened must not take a standard number.
        const int next = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
        if (next <= STDERR_FILENO) findings |= 4;
        if (::prctl(PR_GET_DUMPABLE) != 0) findings |= 8;
        ::_exit(findings);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "ended by a signal";
    std::string report;
    const int findings = WEXITSTATUS(status);
    if (findings & 1) report += "start failed; ";
    if (findings & 2) report += "a closed descriptor is not /dev/null; ";
    if (findings & 4) report += "a new file took a standard number; ";
    if (findings & 8) report += "still dumpable; ";
    if (findings & 16) report += "a closed standard output takes what is written; ";
    return report;
}

TEST(ProcessStart, ClosedStandardDescriptorsGetDevNullWhereOutputStillFailsAndTheProcessIsNotDumpable) {
    struct Case {
        const char* name;
        std::vector<int> closed;
    };
    const Case cases[] = {
        {"none closed", {}},     {"standard input", {0}},      {"standard output", {1}},
        {"standard error", {2}}, {"output and error", {1, 2}}, {"all three", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(start_in_child(c.closed), "");
    }
}

}  // namespace
}  // namespace ombrivale::platform
