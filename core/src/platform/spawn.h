#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "error/error.h"

namespace ombrivale::platform {

// How every child process of ours starts. It gets SIGPIPE back at its default action (we ignore it,
// and an ignored signal stays ignored across exec), no blocked signal, and no descriptor of ours
// above 2: libcurl's sockets and its wake-up socket pair are not close-on-exec, and a transfer may
// be open on another thread while a session program, the browser or an installer starts.
class ChildStart {
public:
    // `extra_flags` adds posix_spawn flags, such as POSIX_SPAWN_SETSID for a program that must
    // outlive us.
    explicit ChildStart(short extra_flags = 0);
    ~ChildStart();
    ChildStart(const ChildStart&) = delete;
    ChildStart& operator=(const ChildStart&) = delete;

    // The child's descriptor `child_fd` becomes a copy of our `fd`.
    void redirect(int child_fd, int fd);
    // The child's descriptor `child_fd` is the null device, opened with `flags`.
    void redirect_to_null(int child_fd, int flags);

    // The child gets no environment at all, instead of ours.
    void empty_environment();

    // Starts argv[0] (a bare name is looked up through PATH) with the other arguments, in our
    // environment (see `empty_environment`) and working directory. Errors are the operating system's.
    Result<pid_t> spawn(const std::vector<std::string>& argv);

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool empty_environment_ = false;
};

// Blocks until the child `pid` ends; its wait status, or none when it cannot be collected.
std::optional<int> wait_status(pid_t pid);

// Collects the child on a detached thread, so it does not linger as a zombie. When no thread can be
// had it stays one until we end; the child runs all the same.
void reap_in_background(pid_t pid);

// How a child ended, in the words users and support already know from other tools:
// "exit status: 1", "signal: 9 (SIGKILL)".
std::string ending_text(int status);

}  // namespace ombrivale::platform
