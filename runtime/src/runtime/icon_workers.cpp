#include "runtime/icon_workers.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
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

// Kills the worker (it holds nothing of ours) and collects it.
void end(pid_t pid, int to, int from) {
    ::close(to);
    ::close(from);
    ::kill(pid, SIGKILL);
    platform::wait_status(pid);
}

// A whole answer of the largest picture and its header, rounded up to the pipe's page size.
constexpr int answer_pipe_bytes = 128 * 1024;

struct Pipe {
    int read = -1;
    int write = -1;
};

Result<Pipe> make_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return os_error(errno, "pipe");
    return Pipe{.read = ends[0], .write = ends[1]};
}

// What the worker answers for one icon, read whole; none for "cannot be drawn". An error when the
// worker ended or sent what it may not.
Result<std::optional<icons::Picture>> answer(int from) {
    protocol::AnswerHeader header;
    if (!protocol::read_exactly(from, &header, sizeof header)) return fail("o trabalhador de ícones terminou");
    if (header.width == 0 && header.height == 0) return std::nullopt;
    if (!icons::picture_size_allowed(header.width, header.height)) return fail("tamanho de ícone inválido");
    icons::Picture picture{.width = header.width,
                           .height = header.height,
                           .rgba = std::string(std::size_t{header.width} * header.height * 4, '\0')};
    if (!protocol::read_exactly(from, picture.rgba.data(), picture.rgba.size()))
        return fail("o trabalhador de ícones terminou");
    return picture;
}

}  // namespace

std::filesystem::path icon_worker_program() {
    return platform::sibling_exe("ombrivale-icon-worker").value_or("ombrivale-icon-worker");
}

IconWorkers::IconWorkers(std::filesystem::path program, std::size_t at_once)
    : program_(std::move(program)), at_once_(at_once) {}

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
    if (!pid) {
        ::close(request.write);
        ::close(answers->read);
        return fail(pid.error());
    }
    const Worker worker{.pid = *pid, .to = request.write, .from = answers->read};
    // Room for a whole answer, so that a worker hands it over in one write, without waiting for us
    // to read the first part of it. The pipe keeps its size when that cannot be had.
    ::fcntl(worker.from, F_SETPIPE_SZ, answer_pipe_bytes);
    // Ready once its decoders are loaded and it is confined; a worker that cannot confine itself ends.
    char ready = 0;
    if (!protocol::read_exactly(worker.from, &ready, sizeof ready) || ready != protocol::ready) {
        ::close(worker.to);
        ::close(worker.from);
        const std::optional<int> status = platform::wait_status(worker.pid);
        return fail("terminou ao começar (" + (status ? platform::ending_text(*status) : std::string("?")) + ")");
    }
    return worker;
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
    if (!unavailable_)
        log::warn(log_target, "os ícones dos acessos não serão mostrados: o programa " + program_.string() +
                                  " não começou: " + started.error().what());
    unavailable_ = true;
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

std::optional<icons::Picture> IconWorkers::draw(std::string_view bytes) {
    if (bytes.size() > protocol::max_icon_bytes) return std::nullopt;
    const std::optional<Worker> worker = take();
    if (!worker) return std::nullopt;
    // The length and the bytes in one write, so that the worker wakes once for the whole request.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::string request(reinterpret_cast<const char*>(&size), sizeof size);
    request += bytes;
    Result<std::optional<icons::Picture>> drawn = fail("o trabalhador de ícones terminou");
    if (protocol::write_all(worker->to, request.data(), request.size())) drawn = answer(worker->from);
    if (!drawn) {
        drop(*worker);
        return std::nullopt;
    }
    give_back(*worker);
    return std::move(*drawn);
}

}  // namespace ombrivale::runtime
