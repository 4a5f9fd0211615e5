#include "fs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "error/os_error.h"

namespace ombrivale::fs {

namespace {

using Clock = std::chrono::steady_clock;

// flock has no time limit of its own; a holder lets go at once when its work ends, so a short
// retry interval costs little.
constexpr auto retry_interval = std::chrono::milliseconds(50);

}  // namespace

Result<FileLock> FileLock::open(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) return os_error(errno);
    return FileLock(std::move(fd));
}

Result<FileLock> FileLock::open_read_only(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) return os_error(errno);
    return FileLock(std::move(fd));
}

Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
    FileLock lock = OMB_TRY(open(path));
    while (::flock(lock.fd_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return os_error(errno);
    }
    return lock;
}

Result<bool> FileLock::lock_within(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return os_error(errno);
        const auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(retry_interval, deadline - now));
    }
}

}  // namespace ombrivale::fs
