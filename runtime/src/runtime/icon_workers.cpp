#include "runtime/icon_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>

#include "error/os_error.h"
#include "icon_worker/protocol.h"
#include "log/log.h"
#include "platform/sibling_exe.h"
#include "platform/spawn.h"
#include "runtime/runtime.h"

namespace ombrivale::runtime {

namespace {

namespace protocol = icon_worker;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A whole answer of the largest picture and its header, rounded up to the pipe's page size.
constexpr int answer_pipe_bytes = 128 * 1024;

// Kills the worker (it holds nothing of ours) and collects it.
void end(pid_t pid, int to, int from) {
    ::close(to);
    ::close(from);
    ::kill(pid, SIGKILL);
    platform::wait_status(pid);
}

struct Pipe {
    int read = -1;
    int write = -1;
};

Result<Pipe> make_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return os_error(errno, "pipe");
    return Pipe{.read = ends[0], .write = ends[1]};
}

std::optional<nanoseconds> cpu_time(clockid_t clock) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0) return std::nullopt;
    return std::chrono::seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

// Whether the worker's answer can be read before it spends `max_icon_cpu` on the icon, or the icon
// takes `max_icon_wall`. Its threads together may spend CPU time faster than the wall's clock runs,
// so the worker is looked at again before they could have spent what is left, whatever their
// number.
bool answer_in_time(int from, clockid_t clock, nanoseconds spent_before) {
    const auto give_up = std::chrono::steady_clock::now() + max_icon_wall;
    const auto cores = static_cast<std::int64_t>(std::max(1U, std::thread::hardware_concurrency()));
    for (;;) {
        const std::optional<nanoseconds> spent = cpu_time(clock);
        if (!spent || *spent - spent_before >= max_icon_cpu || std::chrono::steady_clock::now() >= give_up)
            return false;
        const auto left = std::chrono::duration_cast<milliseconds>(max_icon_cpu - (*spent - spent_before));
        pollfd answer{.fd = from, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&answer, 1, static_cast<int>(std::max<std::int64_t>(1, left.count() / cores)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// What the worker answers for one icon, read whole; none for "cannot be drawn". An error when the
// worker ended, passed a limit or sent what it may not.
Result<std::optional<icons::Picture>> answer(int from, clockid_t clock, nanoseconds spent_before) {
    const Error ended = Error::msg("o trabalhador de ícones terminou");
    protocol::AnswerHeader header;
    if (!answer_in_time(from, clock, spent_before)) return fail("o trabalhador de ícones passou do limite");
    if (!protocol::read_exactly(from, &header, sizeof header)) return fail(ended);
    if (header.width == 0 && header.height == 0) return std::nullopt;
    if (!icons::picture_size_allowed(header.width, header.height)) return fail("tamanho de ícone inválido");
    icons::Picture picture{.width = header.width,
                           .height = header.height,
                           .rgba = std::string(std::size_t{header.width} * header.height * 4, '\0')};
    if (!protocol::read_exactly(from, picture.rgba.data(), picture.rgba.size())) return fail(ended);
    return picture;
}

}  // namespace

std::filesystem::path icon_worker_program() {
    return platform::sibling_exe("ombrivale-icon-worker").value_or("ombrivale-icon-worker");
}

IconWorkers::IconWorkers(std::filesystem::path program, std::size_t at_once)
    : program_(std::move(program)), at_once_(at_once) {
    auto first = start();
    if (!first) {
        unavailable(first.error());
        return;
    }
    idle_.push_back(*first);
    running_ = 1;
}

IconWorkers::~IconWorkers() {
    for (const Worker& worker : idle_) end(worker.pid, worker.to, worker.from);
}

Result<IconWorkers::Worker> IconWorkers::start() const {
    const Pipe request = OMB_TRY(make_pipe());
    const auto answers = make_pipe();
    if (!answers) {
        ::close(request.read);
        ::close(request.write);
        return fail(answers.error());
    }
    platform::ChildStart child;
    child.empty_environment();
    child.redirect(STDIN_FILENO, request.read);
    child.redirect(STDOUT_FILENO, answers->write);
    child.redirect_to_null(STDERR_FILENO, O_WRONLY);
    const auto pid = child.spawn({program_.string()});
    ::close(request.read);
    ::close(answers->write);
    clockid_t clock{};
    if (!pid || ::clock_getcpuclockid(*pid, &clock) != 0) {
        ::close(request.write);
        ::close(answers->read);
        if (!pid) return fail(pid.error());
        end(*pid, -1, -1);
        return fail("sem relógio de CPU");
    }
    // Room for a whole answer, so that a worker hands it over in one write, without waiting for us
    // to read the first part of it. The pipe keeps its size when that cannot be had.
    ::fcntl(answers->read, F_SETPIPE_SZ, answer_pipe_bytes);
    return Worker{.pid = *pid, .to = request.write, .from = answers->read, .clock = clock};
}

void IconWorkers::unavailable(const Error& why) {
    if (!unavailable_)
        log::warn(log_target, "os ícones dos acessos não serão mostrados: o programa " + program_.string() +
                                  " não começou: " + why.what());
    unavailable_ = true;
}

std::optional<IconWorkers::Worker> IconWorkers::take() {
    {
        std::unique_lock lock(mutex_);
        place_freed_.wait(lock, [this] { return unavailable_ || !idle_.empty() || running_ < at_once_; });
        if (unavailable_) return std::nullopt;
        if (!idle_.empty()) {
            Worker worker = idle_.back();
            idle_.pop_back();
            return worker;
        }
        ++running_;
    }
    auto started = start();
    if (started) return *started;
    std::lock_guard lock(mutex_);
    --running_;
    unavailable(started.error());
    place_freed_.notify_all();
    return std::nullopt;
}

void IconWorkers::give_back(Worker worker) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(worker);
    }
    place_freed_.notify_one();
}

void IconWorkers::drop(Worker worker) {
    end(worker.pid, worker.to, worker.from);
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    place_freed_.notify_one();
}

// Ready once its decoders are loaded and it is confined; a worker that cannot confine itself ends.
bool IconWorkers::confirm_ready(Worker& worker) {
    char ready = 0;
    const bool said_something = protocol::read_exactly(worker.from, &ready, sizeof ready);
    if (said_something && ready == protocol::ready) {
        worker.ready = true;
        return true;
    }
    ::close(worker.to);
    ::close(worker.from);
    // One that ended tells how; one that says something else is ended first.
    if (said_something) ::kill(worker.pid, SIGKILL);
    const std::optional<int> status = platform::wait_status(worker.pid);
    std::lock_guard lock(mutex_);
    --running_;
    unavailable(
        Error::msg("terminou ao começar (" + (status ? platform::ending_text(*status) : std::string("?")) + ")"));
    place_freed_.notify_all();
    return false;
}

std::optional<icons::Picture> IconWorkers::draw(std::string_view bytes) {
    if (bytes.size() > protocol::max_icon_bytes) return std::nullopt;
    std::optional<Worker> worker = take();
    if (!worker) return std::nullopt;
    if (!worker->ready && !confirm_ready(*worker)) return std::nullopt;
    // The length and the bytes in one write, so that the worker wakes once for the whole request.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::string request(reinterpret_cast<const char*>(&size), sizeof size);
    request += bytes;
    const std::optional<nanoseconds> spent_before = cpu_time(worker->clock);
    Result<std::optional<icons::Picture>> drawn = fail("o trabalhador de ícones terminou");
    if (spent_before && protocol::write_all(worker->to, request.data(), request.size()))
        drawn = answer(worker->from, worker->clock, *spent_before);
    if (!drawn) {
        drop(*worker);
        return std::nullopt;
    }
    give_back(*worker);
    return std::move(*drawn);
}

}  // namespace ombrivale::runtime
