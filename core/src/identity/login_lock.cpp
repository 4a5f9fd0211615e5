#include "identity/login_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <utility>

#include "config/data_dir.h"
#include "error/os_error.h"

namespace ombrivale::identity {

namespace {

using Clock = std::chrono::steady_clock;

// flock has no time limit of its own; a holder lets go at once when its work ends, so a short
// retry interval costs little.
constexpr auto retry_interval = std::chrono::milliseconds(50);

struct LockFile {
    int fd;
    std::string path;
};

Result<LockFile> open_lock_file() {
    const std::string path = (OMB_TRY(data_dir()) / "login.lock").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(os_error(errno).error().context("não foi possível abrir a trava de login " + path));
    return LockFile{fd, path};
}

}  // namespace

Result<LoginLock> LoginLock::acquire(std::chrono::milliseconds wait) {
    const LockFile file = OMB_TRY(open_lock_file());
    const auto deadline = Clock::now() + wait;
    for (;;) {
        if (::flock(file.fd, LOCK_EX | LOCK_NB) == 0) return LoginLock(file.fd);
        const int code = errno;
        if (code == EINTR) continue;
        const auto now = Clock::now();
        if (code != EWOULDBLOCK || now >= deadline) {
            ::close(file.fd);
            if (code != EWOULDBLOCK) return fail(os_error(code).error().context("não foi possível travar " + file.path));
            return fail(LoginLockBusy(file.path));
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(retry_interval, deadline - now));
    }
}

Result<void> LoginLock::check() {
    const LockFile file = OMB_TRY(open_lock_file());
    ::close(file.fd);
    return {};
}

LoginLock::LoginLock(LoginLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// Closing the only descriptor of the open file releases the lock.
LoginLock::~LoginLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ombrivale::identity
