#include "platform/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "error/os_error.h"

extern char** environ;

namespace ombrivale::platform {

ChildStart::ChildStart() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

ChildStart::~ChildStart() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
}

void ChildStart::redirect(int child_fd, int fd) { ::posix_spawn_file_actions_adddup2(&actions_, fd, child_fd); }

void ChildStart::redirect_to_null(int child_fd, int flags) {
    ::posix_spawn_file_actions_addopen(&actions_, child_fd, "/dev/null", flags, 0);
}

Result<pid_t> ChildStart::spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Last, so the redirections above have taken their descriptors from ours first.
    if (const int code = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1); code != 0)
        return os_error(code);
    pid_t pid = 0;
    if (const int code = ::posix_spawnp(&pid, args[0], &actions_, &attributes_, args.data(), environ); code != 0)
        return os_error(code);
    return pid;
}

}  // namespace ombrivale::platform
