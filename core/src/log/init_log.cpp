#include "log/init_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "config/data_dir.h"
#include "fs/regular_file.h"
#include "log/log.h"
#include "log/log_line.h"

namespace ombrivale {
namespace {

// Appends whole lines with one write(2) each: O_APPEND makes every line land at the end even while
// other processes of either program append to the same file, and the lock keeps this process's
// threads from splitting a line.
class FileSink final : public log::Sink {
public:
    explicit FileSink(int fd) : fd_(fd) {}

    void write(log::Level level, std::string_view target, std::string_view message,
               std::initializer_list<log::Field> fields) override {
        std::string line = format_log_line(std::chrono::system_clock::now(), level, target, message, fields);
        std::lock_guard lock(mutex_);
        if (!write_all(line)) std::fprintf(stderr, "ombrivale: não foi possível escrever no log: %s\n", std::strerror(errno));
    }

private:
    bool write_all(std::string_view line) const {
        while (!line.empty()) {
            ssize_t n = ::write(fd_, line.data(), line.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            line.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    int fd_;
    std::mutex mutex_;
};

void open_log() {
    auto dir = data_dir();
    if (!dir) return;
    // A FIFO or a device in the file's place would block every command or swallow its lines.
    const auto fd = fs::open_regular_file(*dir / "ombrivale.log", O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (!fd) return;
    // Never destroyed: detached workers may still log while the process exits.
    static auto* sink = new FileSink(*fd);
    log::install(*sink);
}

}  // namespace

void init_log() {
    static std::once_flag once;
    std::call_once(once, open_log);
}

}  // namespace ombrivale
