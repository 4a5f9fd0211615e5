#include "fs/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "error/os_error.h"
#include "text/utf8.h"

namespace ombrivale::fs {
namespace {

constexpr std::size_t random_digits = 16;
constexpr std::string_view temporary_suffix = ".tmp";

std::string temporary_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

struct Created {
    int fd;
    std::filesystem::path path;
};

// A new file beside `path`, named after it with a leading dot and a random part so listings pass
// it by and concurrent writers never share one.
Result<Created> create_temporary_beside(const std::filesystem::path& path, mode_t mode) {
    static constexpr char hex[] = "0123456789abcdef";
    for (int attempt = 0;; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) return os_error(errno);
        std::string name = temporary_prefix(path);
        for (std::size_t i = 0; i < random_digits; ++i, random >>= 4) name += hex[random & 0xF];
        auto candidate = path.parent_path() / (name + std::string(temporary_suffix));
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) return Created{fd, std::move(candidate)};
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
            // The owner always keeps reading and writing: a file replaced keeping mode 000 would
            // report the change as made and then be unreadable by the next command.
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

ReplacementFile::ReplacementFile(int fd, std::filesystem::path temporary, std::filesystem::path path,
                                 std::optional<mode_t> forced)
    : fd_(fd), temporary_(std::move(temporary)), path_(std::move(path)), forced_mode_(forced) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      path_(std::move(other.path_)),
      forced_mode_(other.forced_mode_),
      committed_(std::exchange(other.committed_, true)) {}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temporary_.c_str());
}

Result<ReplacementFile> ReplacementFile::create(const std::filesystem::path& path, mode_t mode, ModeRule rule) {
    const auto forced = forced_mode(path, mode, rule);
    auto created = OMB_TRY(create_temporary_beside(path, mode));
    ReplacementFile file(created.fd, std::move(created.path), path, forced);
    return file;
}

void ReplacementFile::remove_leftovers(const std::filesystem::path& path) {
    const std::string prefix = temporary_prefix(path);
    const std::size_t length = prefix.size() + random_digits + temporary_suffix.size();
    std::error_code error;
    for (std::filesystem::directory_iterator it(path.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == length && name.starts_with(prefix) && name.ends_with(temporary_suffix))
            ::unlink(it->path().c_str());
    }
}

Result<void> ReplacementFile::write(std::span<const unsigned char> bytes) { return write_all(fd_, bytes); }

Result<void> ReplacementFile::commit() && {
    if (forced_mode_ && ::fchmod(fd_, *forced_mode_) != 0) return os_error(errno);
    if (::fsync(fd_) != 0) return os_error(errno);
    // close() reports write-back failures on some file systems, so its result counts.
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) return os_error(errno);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return os_error(errno);
    committed_ = true;
    return sync_folder(path_.parent_path());
}

Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode,
                          ModeRule rule) {
    const std::string context = unwritable(path);
    auto file = OMB_TRY_CTX(ReplacementFile::create(path, mode, rule), context);
    OMB_TRY_CTX(file.write(bytes), context);
    OMB_TRY_CTX(std::move(file).commit(), context);
    return {};
}

std::string unwritable(const std::filesystem::path& path) {
    return "não foi possível gravar " + text::lossy_utf8(path.string());
}

Result<void> write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace ombrivale::fs
