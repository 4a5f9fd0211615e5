#include "log/init_log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "config/data_dir.h"
#include "fs/descriptor.h"
#include "fs/regular_file.h"
#include "log/log.h"
#include "log/log_line.h"

namespace ombrivale {
namespace {

constexpr mode_t log_mode = 0600;

// Appends whole lines with one write(2) each: O_APPEND makes every line land at the end even while
// other processes of either program append to the same file, and the lock keeps this process's
// threads from splitting a line.
class FileSink final : public log::Sink {
public:
    explicit FileSink(fs::UniqueFd fd) : fd_(std::move(fd)) {}

    void write(log::Level level, std::string_view target, std::string_view message,
               std::initializer_list<log::Field> fields) override {
        std::string line = format_log_line(std::chrono::system_clock::now(), level, target, message, fields);
        std::lock_guard lock(mutex_);
        if (const auto written = fs::write_all(fd_.get(), line); !written)
            std::fprintf(stderr, "ombrivale: não foi possível escrever no log: %s\n", written.error().what().c_str());
    }

private:
    fs::UniqueFd fd_;
    std::mutex mutex_;
};

// The log tells the commands the user runs, the workspaces and the service's paths: its owner's
// alone, whatever the umask made of a new file or an earlier version of the program of an old one.
// A file that is not the user's is written as it is.
void keep_private(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != log_mode) ::fchmod(fd, log_mode);
}

void open_log() {
    auto dir = data_dir();
    if (!dir) return;
    // A FIFO or a device in the file's place would block every command or swallow its lines.
    auto fd = fs::open_regular_file(*dir / "ombrivale.log", O_WRONLY | O_APPEND | O_CREAT, log_mode);
    if (!fd) return;
    keep_private(fd->get());
    // Never destroyed: detached workers may still log while the process exits.
    static auto* sink = new FileSink(std::move(*fd));
    log::install(*sink);
}

}  // namespace

void init_log() {
    static std::once_flag once;
    std::call_once(once, open_log);
}

}  // namespace ombrivale
