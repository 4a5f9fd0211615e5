#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "error/error.h"
#include "session_launch/unique_fd.h"

namespace ombrivale::session_launch {

// A started child process. A thread of its own waits for it from the moment it starts, so the
// child never lingers as a zombie, whether or not anybody asks how it ended and however long it
// runs. Copies share the one child.
class ChildProcess {
public:
    // What the waiting thread learns; shared with it, as it may outlive every copy of the child.
    struct Exit;

    explicit ChildProcess(std::shared_ptr<Exit> exit) : exit_(std::move(exit)) {}

    pid_t id() const;
    // Blocks until the child has ended; its wait status, or -1 when it could not be collected.
    int wait() const;

private:
    std::shared_ptr<Exit> exit_;
};

// A child whose standard input and output are pipes to us.
struct PipedChild {
    ChildProcess process;
    // Our ends: we write the child's input and read its output.
    UniqueFd input;
    UniqueFd output;
};

// Starts argv[0] as `platform::ChildStart` does, with standard error on the null device. Every
// descriptor is created close-on-exec, so a child started at the same time by another thread holds
// none of these pipes open. Errors are the operating system's.
Result<PipedChild> spawn_piped(const std::vector<std::string>& argv);

}  // namespace ombrivale::session_launch
