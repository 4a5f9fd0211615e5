/*
 * ChildStart collects posix_spawn file actions and attributes, and `spawn` applies them in the
 * order they were added. The constructor sets the signal defaults and mask that every child gets.
 * `wait_status`, `reap_in_background` and `ending_text` handle the child once it is running or has
 * ended.
 */
#include "platform/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "error/os_error.h"

extern char** environ;

namespace ombrivale::platform {

ChildStart::ChildStart(short extra_flags) {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags);
}

ChildStart::~ChildStart() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
}

void ChildStart::redirect(int child_fd, int fd) { ::posix_spawn_file_actions_adddup2(&actions_, fd, child_fd); }

void ChildStart::redirect_to_null(int child_fd, int flags) {
    ::posix_spawn_file_actions_addopen(&actions_, child_fd, "/dev/null", flags, 0);
}

void ChildStart::empty_environment() { empty_environment_ = true; }

Result<pid_t> ChildStart::spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // posix_spawnp takes `char* const[]`, hence the const_cast. The pointers point into `argv`'s
    // strings, and the list must end with nullptr.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Last, so the redirections above have taken their descriptors from ours first.
    if (const int code = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1); code != 0)
        return os_error(code);
    // An environment made of only its terminating null pointer is empty.
    char* no_environment[] = {nullptr};
    pid_t pid = 0;
    if (const int code = ::posix_spawnp(&pid, args[0], &actions_, &attributes_, args.data(),
                                        empty_environment_ ? no_environment : environ);
        code != 0)
        return os_error(code);
    return pid;
}

std::optional<int> wait_status(pid_t pid) {
    int status = 0;
    // The wait is retried after an interruption by a signal. Any other failure, such as a child
    // already collected elsewhere, gives no status.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return status;
}

void reap_in_background(pid_t pid) {
    try {
        // If the thread cannot be created, the exception is swallowed and the child stays a
        // zombie.
        std::thread([pid] { wait_status(pid); }).detach();
    } catch (const std::system_error&) {
    }
}

std::string ending_text(int status) {
    if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        std::string text = "signal: " + std::to_string(WTERMSIG(status));
        // sigabbrev_np returns the name without "SIG", so signal 9 gives "signal: 9 (SIGKILL)". It
        // returns null for a number it does not know.
        if (const char* name = ::sigabbrev_np(WTERMSIG(status))) text += std::string(" (SIG") + name + ")";
        if (WCOREDUMP(status)) text += " (core dumped)";
        return text;
    }
    // A status that is neither an exit nor a termination by signal is shown as its raw number.
    return "wait status: " + std::to_string(status);
}

}  // namespace ombrivale::platform
