#include "fs/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "fs/regular_file.h"

namespace ombrivale::fs {

namespace {

// Reads until the end of the file or one byte past `max_bytes`, whichever comes first: a file that
// grows while it is read is held to the same limit as one that was too long from the start.
std::expected<std::string, std::error_code> read_bounded(int fd, std::size_t max_bytes) {
    std::string content;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (static_cast<std::uintmax_t>(st.st_size) > max_bytes)
            return std::unexpected(make_error_code(FileError::TooLarge));
        content.reserve(static_cast<std::size_t>(st.st_size));
    }
    char chunk[8192];
    while (content.size() <= max_bytes) {
        const std::size_t wanted = std::min(sizeof chunk, max_bytes + 1 - content.size());
        const ssize_t n = ::read(fd, chunk, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
        if (n == 0) return content;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    return std::unexpected(make_error_code(FileError::TooLarge));
}

}  // namespace

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    const auto fd = open_regular_file(path, O_RDONLY);
    if (!fd) return std::unexpected(fd.error());
    return read_bounded(fd->get(), max_bytes);
}

}  // namespace ombrivale::fs
