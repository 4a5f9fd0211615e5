#include "platform/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "error/os_error.h"
#include "platform/process.h"

namespace ombrivale::platform {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

Result<void> start_process() {
    // In order, so every lower number is open and /dev/null comes out on the closed one itself.
    // No O_CLOEXEC: a standard descriptor is meant to reach the programs we start. Standard output
    // is opened for reading only, so that writing to it fails as on the closed descriptor.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const int access = fd == STDOUT_FILENO ? O_RDONLY : O_RDWR;
        if (!is_open(fd) && ::open("/dev/null", access) < 0) return os_error(errno, "/dev/null");
    }
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    ignore_sigpipe();
    return {};
}

}  // namespace ombrivale::platform
