#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "error/error.h"

namespace ombrivale::platform {

// How every child process of ours starts. It gets SIGPIPE back at its default action (we ignore it,
// and an ignored signal stays ignored across exec), no blocked signal, and no descriptor of ours
// above 2: libcurl's sockets and its wake-up socket pair are not close-on-exec, and a transfer may
// be open on another thread while a session program or the browser starts.
class ChildStart {
public:
    ChildStart();
    ~ChildStart();
    ChildStart(const ChildStart&) = delete;
    ChildStart& operator=(const ChildStart&) = delete;

    // The child's descriptor `child_fd` becomes a copy of our `fd`.
    void redirect(int child_fd, int fd);
    // The child's descriptor `child_fd` is the null device, opened with `flags`.
    void redirect_to_null(int child_fd, int flags);

    // Starts argv[0] (a bare name is looked up through PATH) with the other arguments, in our
    // environment and working directory. Errors are the operating system's.
    Result<pid_t> spawn(const std::vector<std::string>& argv);

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace ombrivale::platform
