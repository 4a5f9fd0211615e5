#include "fs/descriptor.h"

#include <cerrno>

#include "error/os_error.h"

namespace ombrivale::fs {

Result<void> UniqueFd::close() {
    if (::close(std::exchange(fd_, -1)) != 0) return os_error(errno);
    return {};
}

Result<void> write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace ombrivale::fs
