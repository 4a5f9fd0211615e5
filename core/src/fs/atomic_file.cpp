#include "fs/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "error/os_error.h"

namespace ombrivale::fs {
namespace {

// Closes the descriptor and, until kept, removes the temporary file, so a failed write leaves
// nothing behind in the folder.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    TemporaryFile(TemporaryFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), kept_(std::exchange(other.kept_, true)) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    void keep() { kept_ = true; }
    // close() reports write-back failures on some file systems, so its result counts.
    int close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
    std::filesystem::path path_;
    bool kept_ = false;
};

// A new file beside `path`, named after it with a leading dot and a random part so listings pass
// it by and concurrent writers never share one.
Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& path, mode_t mode) {
    static constexpr char hex[] = "0123456789abcdef";
    for (int attempt = 0;; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) return os_error(errno);
        std::string name = "." + path.filename().string() + ".";
        for (int i = 0; i < 16; ++i, random >>= 4) name += hex[random & 0xF];
        auto candidate = path.parent_path() / (name + ".tmp");
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return TemporaryFile(fd, std::move(candidate));
        if (errno != EEXIST || attempt == 10) return os_error(errno);
    }
}

// Makes the rename itself durable, so after a crash the folder names the new file and not the
// old one that a key stored elsewhere no longer opens.
Result<void> sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os_error(errno);
    int rc = ::fsync(fd);
    int code = errno;
    ::close(fd);
    if (rc != 0) return os_error(code);
    return {};
}

// The mode the new file must end up with, when the umask must not decide it.
std::optional<mode_t> forced_mode(const std::filesystem::path& path, mode_t mode, ModeRule rule) {
    switch (rule) {
        case ModeRule::ApplyUmask: return std::nullopt;
        case ModeRule::Exact: return mode;
        case ModeRule::KeepExisting: {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<void> write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode,
                          ModeRule rule) {
    auto forced = forced_mode(path, mode, rule);
    auto file = OMB_TRY(create_temporary_beside(path, mode));
    if (forced && ::fchmod(file.fd(), *forced) != 0) return os_error(errno);
    OMB_TRY(write_all(file.fd(), bytes));
    if (::fsync(file.fd()) != 0) return os_error(errno);
    if (file.close() != 0) return os_error(errno);
    if (::rename(file.path().c_str(), path.c_str()) != 0) return os_error(errno);
    file.keep();
    return sync_folder(path.parent_path());
}

}  // namespace ombrivale::fs
