#include "fs/copy_contents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "error/os_error.h"
#include "fs/descriptor.h"
#include "fs/regular_file.h"

namespace ombrivale::fs {

namespace {

constexpr std::size_t buffer_bytes = 1024 * 1024;

std::unexpected<Error> too_large() { return fail(make_error_code(FileError::TooLarge).message()); }

}  // namespace

Result<void> copy_contents(int from, int to, std::uint64_t max_bytes,
                           const std::function<void(std::span<const unsigned char>)>& seen) {
    struct stat st {};
    if (::fstat(from, &st) != 0) return os_error(errno);
    // A sparse file says how long it is before a single byte is read.
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return too_large();
    std::vector<unsigned char> buffer(buffer_bytes);
    // A file that grows while it is copied is held to the same limit.
    for (std::uint64_t copied = 0;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        if (n == 0) return {};
        copied += static_cast<std::uint64_t>(n);
        if (copied > max_bytes) return too_large();
        const std::span piece(buffer.data(), static_cast<std::size_t>(n));
        if (seen) seen(piece);
        OMB_TRY(write_all(to, piece));
    }
}

}  // namespace ombrivale::fs
