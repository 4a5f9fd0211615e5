#include "session_launch/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "error/os_error.h"

namespace ombrivale::session_launch {

struct ChildProcess::Exit {
    static constexpr pid_t not_started = -1;

    std::mutex mutex;
    std::condition_variable changed;
    // 0 until the start has been tried; then the child's id, or `not_started`.
    pid_t pid = 0;
    bool ended = false;
    int status = -1;
};

namespace {

using SharedExit = std::shared_ptr<ChildProcess::Exit>;

void collect(const SharedExit& exit) {
    pid_t pid = 0;
    {
        std::unique_lock lock(exit->mutex);
        exit->changed.wait(lock, [&] { return exit->pid != 0; });
        pid = exit->pid;
    }
    if (pid == ChildProcess::Exit::not_started) return;
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    {
        std::lock_guard lock(exit->mutex);
        exit->ended = true;
        if (waited == pid) exit->status = status;
    }
    exit->changed.notify_all();
}

// The waiting thread is running before the child exists: if no thread can be had, nothing has
// been started that would be left unreaped.
Result<SharedExit> start_waiting() {
    auto exit = std::make_shared<ChildProcess::Exit>();
    try {
        std::thread(collect, exit).detach();
    } catch (const std::system_error& error) {
        return fail(error.code().message());
    }
    return exit;
}

void publish(const SharedExit& exit, pid_t pid) {
    {
        std::lock_guard lock(exit->mutex);
        exit->pid = pid;
    }
    exit->changed.notify_all();
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Result<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

class SpawnSettings {
public:
    SpawnSettings() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // We ignore SIGPIPE; an ignored signal stays ignored across exec, which the child did not
        // ask for.
        sigset_t defaults;
        ::sigemptyset(&defaults);
        ::sigaddset(&defaults, SIGPIPE);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    void pipe_streams(int child_input, int child_output) {
        ::posix_spawn_file_actions_adddup2(&actions_, child_input, STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions_, child_output, STDOUT_FILENO);
        ::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

Result<ChildProcess> start(const std::vector<std::string>& argv, const SpawnSettings& settings) {
    SharedExit exit = OMB_TRY(start_waiting());

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, args[0], settings.actions(), settings.attributes(), args.data(), environ);
    publish(exit, started == 0 ? pid : ChildProcess::Exit::not_started);
    if (started != 0) return os_error(started);
    return ChildProcess(std::move(exit));
}

}  // namespace

pid_t ChildProcess::id() const {
    std::lock_guard lock(exit_->mutex);
    return exit_->pid;
}

int ChildProcess::wait() const {
    std::unique_lock lock(exit_->mutex);
    exit_->changed.wait(lock, [&] { return exit_->ended; });
    return exit_->status;
}

Result<PipedChild> spawn_piped(const std::vector<std::string>& argv) {
    Pipe input = OMB_TRY(make_pipe());
    Pipe output = OMB_TRY(make_pipe());
    SpawnSettings settings;
    settings.pipe_streams(input.read.get(), output.write.get());
    ChildProcess process = OMB_TRY(start(argv, settings));
    return PipedChild{std::move(process), std::move(input.write), std::move(output.read)};
}

Result<ChildProcess> spawn_inheriting(const std::vector<std::string>& argv) { return start(argv, SpawnSettings()); }

}  // namespace ombrivale::session_launch
