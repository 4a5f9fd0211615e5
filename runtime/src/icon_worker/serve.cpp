#include "icon_worker/serve.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "icon_worker/confinement.h"
#include "icon_worker/protocol.h"
#include "icons/draw_icon.h"

namespace ombrivale::icon_worker {

namespace {

namespace icons = runtime::icons;

// A decoder that waits for something that never comes spends no CPU time, and would keep the
// worker from every later icon. A second of CPU at the lowest priority on a busy machine stays far
// within this.
constexpr int icon_wall_limit_ms = 30'000;

// What the heap keeps free at its top before it shrinks: more than an ordinary icon allocates.
constexpr int trim_threshold = 32 * 1024 * 1024;

// What the worker and its decoder share: the icon, and the picture drawn of it. No descriptor
// carries either, so a decoder taken over can neither block the worker on a pipe nor write into
// the application's.
struct Shared {
    std::uint32_t size = 0;
    char icon[max_icon_bytes];
    AnswerHeader drawn;
    unsigned char rgba[std::size_t{icons::max_picture_side} * icons::max_picture_side * 4];
};

struct Pipe {
    int read = -1;
    int write = -1;
};

std::optional<Pipe> make_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    return Pipe{.read = ends[0], .write = ends[1]};
}

// The decoder's loop: an icon for each byte on `go`, its picture left in `shared` and a byte on
// `done`. Ends when `go` closes.
[[noreturn]] void decode(Shared& shared, int go, int done) {
    if (!confine_decoder()) ::_exit(1);
    char signal = 0;
    while (read_exactly(go, &signal, 1)) {
        shared.drawn = {};
        const std::optional<icons::Picture> picture = icons::draw_icon(std::string_view(shared.icon, shared.size));
        if (picture && icons::picture_size_allowed(picture->width, picture->height) &&
            picture->rgba.size() == std::size_t{picture->width} * picture->height * 4) {
            std::memcpy(shared.rgba, picture->rgba.data(), picture->rgba.size());
            shared.drawn = {.width = picture->width, .height = picture->height};
        }
        if (!write_all(done, &signal, 1)) break;
    }
    ::_exit(0);
}

// The decoder as the worker holds it: the process, its two pipes, and a timer on its CPU clock
// whose signal `cpu_spent` reads.
class Decoder {
public:
    // None when the process, its pipes or its timer cannot be had.
    static std::optional<Decoder> start(Shared& shared, int cpu_spent) {
        const auto go = make_pipe();
        const auto done = make_pipe();
        if (!go || !done) return std::nullopt;
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Nothing of the worker's descriptors for a decoder: not the application's pipes, and not
            // the timer's signals, which it could otherwise read first.
            ::close(STDIN_FILENO);
            ::close(STDOUT_FILENO);
            ::close(cpu_spent);
            ::close(go->write);
            ::close(done->read);
            decode(shared, go->read, done->write);
        }
        ::close(go->read);
        ::close(done->write);
        Decoder decoder(pid, go->write, done->read);
        if (pid < 0 || !decoder.timed()) return std::nullopt;
        return decoder;
    }

    Decoder(Decoder&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)),
          go_(std::exchange(other.go_, -1)),
          done_(std::exchange(other.done_, -1)),
          clock_(other.clock_),
          timer_(std::exchange(other.timer_, std::nullopt)) {}
    Decoder& operator=(Decoder&&) = delete;
    ~Decoder() { end(); }

    // Draws the icon in `shared`, within `max_icon_cpu` of its CPU time; false when it did not
    // answer: it crashed, passed a limit, or was ended.
    bool draw(int cpu_spent) {
        timespec now{};
        if (::clock_gettime(clock_, &now) != 0) return false;
        const itimerspec deadline{.it_interval = {},
                                  .it_value = {.tv_sec = now.tv_sec + max_icon_cpu.count(), .tv_nsec = now.tv_nsec}};
        if (::timer_settime(*timer_, TIMER_ABSTIME, &deadline, nullptr) != 0) return false;
        const char signal = 1;
        const bool answered = write_all(go_, &signal, 1) && answer_within_limits(cpu_spent);
        const itimerspec disarmed{};
        ::timer_settime(*timer_, 0, &disarmed, nullptr);
        // A signal of a timer that ran out just as the answer came belongs to this icon only.
        signalfd_siginfo stale{};
        while (::read(cpu_spent, &stale, sizeof stale) > 0) {
        }
        return answered;
    }

private:
    Decoder(pid_t pid, int go, int done) : pid_(pid), go_(go), done_(done) {}

    bool timed() {
        if (::clock_getcpuclockid(pid_, &clock_) != 0) return false;
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGRTMIN;
        timer_t timer{};
        if (::timer_create(clock_, &event, &timer) != 0) return false;
        timer_ = timer;
        return true;
    }

    bool answer_within_limits(int cpu_spent) const {
        pollfd waits[2] = {{.fd = done_, .events = POLLIN, .revents = 0},
                           {.fd = cpu_spent, .events = POLLIN, .revents = 0}};
        int ready = 0;
        do ready = ::poll(waits, 2, icon_wall_limit_ms);
        while (ready < 0 && errno == EINTR);
        char signal = 0;
        return ready > 0 && (waits[0].revents & POLLIN) != 0 && read_exactly(done_, &signal, 1);
    }

    void end() {
        if (timer_) ::timer_delete(*timer_);
        if (go_ >= 0) ::close(go_);
        if (done_ >= 0) ::close(done_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }

    pid_t pid_ = -1;
    int go_ = -1;
    int done_ = -1;
    clockid_t clock_{};
    std::optional<timer_t> timer_;
};

std::size_t threads() {
    std::size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* task = ::readdir(tasks))
            if (task->d_name[0] != '.') ++count;
        ::closedir(tasks);
    }
    return count;
}

// Loading the fonts leaves threads behind for a moment. A decoder forked while one of them runs
// could inherit a lock it holds, and never get it.
void wait_for_loading_threads() {
    for (int naps = 0; naps < 1000 && threads() > 1; ++naps) ::usleep(1000);
}

// The signal of the decoder's CPU timer, read from a descriptor rather than handled.
int cpu_timer_signals() {
    sigset_t timer_signal;
    ::sigemptyset(&timer_signal);
    ::sigaddset(&timer_signal, SIGRTMIN);
    if (::sigprocmask(SIG_BLOCK, &timer_signal, nullptr) != 0) return -1;
    return ::signalfd(-1, &timer_signal, SFD_NONBLOCK | SFD_CLOEXEC);
}

// The header and the pixels in one write, so that the application wakes once for the whole answer.
bool send_answer(const Shared& shared, bool answered) {
    AnswerHeader header = answered ? shared.drawn : AnswerHeader{};
    if (!icons::picture_size_allowed(header.width, header.height)) header = {};
    const std::size_t pixels = std::size_t{header.width} * header.height * 4;
    iovec parts[2] = {{.iov_base = &header, .iov_len = sizeof header},
                      {.iov_base = const_cast<unsigned char*>(shared.rgba), .iov_len = pixels}};
    ssize_t sent = 0;
    do sent = ::writev(STDOUT_FILENO, parts, 2);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) return false;
    // What a pipe too small for the whole answer left over.
    const auto done = static_cast<std::size_t>(sent);
    if (done < sizeof header)
        return write_all(STDOUT_FILENO, reinterpret_cast<const char*>(&header) + done, sizeof header - done) &&
               write_all(STDOUT_FILENO, shared.rgba, pixels);
    return write_all(STDOUT_FILENO, shared.rgba + (done - sizeof header), pixels - (done - sizeof header));
}

}  // namespace

int serve() {
    // Ends with the application, even in the middle of an icon.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || !limit_worker()) return 1;
    // A decoder frees all an icon allocated before the next: handing that memory back to the kernel
    // after each icon and faulting it in again for the next cost more than many a drawing.
    ::mallopt(M_TRIM_THRESHOLD, trim_threshold);
    icons::load_decoders();
    wait_for_loading_threads();
    void* mapped = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    const int cpu_spent = cpu_timer_signals();
    if (mapped == MAP_FAILED || cpu_spent < 0 || !confine_worker()) return 1;
    if (!write_all(STDOUT_FILENO, &ready, sizeof ready)) return 1;
    auto& shared = *static_cast<Shared*>(mapped);
    std::optional<Decoder> decoder;
    for (;;) {
        std::uint32_t size = 0;
        if (!read_exactly(STDIN_FILENO, &size, sizeof size)) return 0;
        if (size > max_icon_bytes || !read_exactly(STDIN_FILENO, shared.icon, size)) return 1;
        shared.size = size;
        if (!decoder) {
            if (std::optional<Decoder> started = Decoder::start(shared, cpu_spent))
                decoder.emplace(std::move(*started));
        }
        const bool answered = decoder && decoder->draw(cpu_spent);
        // A decoder that crashed, passed a limit or stopped answering is not given another icon.
        if (!answered) decoder.reset();
        if (!send_answer(shared, answered)) return 1;
    }
}

}  // namespace ombrivale::icon_worker
