/*
 * Starts a child with its standard input and output on pipes and reaps it on a detached thread.
 * spawn_piped makes both close-on-exec pipes, then starts the waiting thread, then spawns, and
 * finally publishes the child's id or `not_started` into the shared Exit. collect blocks until
 * that id is published, waits for the child, then records `ended` and the status and notifies.
 * ChildProcess::id and wait only read the shared Exit under its mutex. The thread must exist
 * before the spawn, and the publish must happen on every path after it, or the thread would wait
 * for an id forever.
 */
#include "session_launch/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "error/os_error.h"
#include "platform/spawn.h"

namespace ombrivale::session_launch {

// `mutex` guards `pid`, `ended` and `status`; `changed` is notified twice, once when the id is
// published and once when the child has ended.
struct ChildProcess::Exit {
    static constexpr pid_t not_started = -1;

    std::mutex mutex;
    std::condition_variable changed;
    // 0 until the start has been tried; then the child's id, or `not_started`.
    pid_t pid = 0;
    bool ended = false;
    // Stays -1 when waitpid failed, since only a return equal to the pid copies the status in.
    int status = -1;
};

namespace {

using SharedExit = std::shared_ptr<ChildProcess::Exit>;

void collect(const SharedExit& exit) {
    pid_t pid = 0;
    {
        std::unique_lock lock(exit->mutex);
        // The id is published only after the spawn, which this thread already precedes.
        exit->changed.wait(lock, [&] { return exit->pid != 0; });
        pid = exit->pid;
    }
    // Spawning failed, so there is no child to reap; the thread ends and drops its share of Exit.
    if (pid == ChildProcess::Exit::not_started) return;
    int status = 0;
    pid_t waited = 0;
    do {
        // Only EINTR is retried; any other failure still marks the child ended below, so wait()
        // returns.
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
        // The thread holds its own shared_ptr, so Exit outlives every ChildProcess copy if the
        // child runs longer.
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
    // O_CLOEXEC is set atomically by pipe2, leaving no moment where a concurrent exec could
    // inherit the descriptors.
    if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace

// For a child from spawn_piped this is never 0, because the id is published before the
// ChildProcess is returned.
pid_t ChildProcess::id() const {
    std::lock_guard lock(exit_->mutex);
    return exit_->pid;
}

// `ended` is set only by the waiting thread once waitpid has returned.
int ChildProcess::wait() const {
    std::unique_lock lock(exit_->mutex);
    exit_->changed.wait(lock, [&] { return exit_->ended; });
    return exit_->status;
}

Result<PipedChild> spawn_piped(const std::vector<std::string>& argv) {
    Pipe input = OMB_TRY(make_pipe());
    Pipe output = OMB_TRY(make_pipe());
    SharedExit exit = OMB_TRY(start_waiting());

    platform::ChildStart start;
    start.redirect(STDIN_FILENO, input.read.get());
    start.redirect(STDOUT_FILENO, output.write.get());
    start.redirect_to_null(STDERR_FILENO, O_WRONLY);
    const auto pid = start.spawn(argv);
    // Published on failure too, so the already running thread stops waiting for an id and exits.
    publish(exit, pid ? *pid : ChildProcess::Exit::not_started);
    if (!pid) return fail(pid.error());
    return PipedChild{ChildProcess(std::move(exit)), std::move(input.write), std::move(output.read)};
}

}  // namespace ombrivale::session_launch
