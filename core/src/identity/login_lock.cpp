#include "identity/login_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "config/data_dir.h"
#include "error/os_error.h"

namespace ombrivale::identity {

Result<LoginLock> LoginLock::acquire() {
    const auto path = OMB_TRY(data_dir()) / "login.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return os_error(errno);
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int code = errno;
        ::close(fd);
        return os_error(code);
    }
    return LoginLock(fd);
}

LoginLock::LoginLock(LoginLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// Closing the only descriptor of the open file releases the lock.
LoginLock::~LoginLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ombrivale::identity
