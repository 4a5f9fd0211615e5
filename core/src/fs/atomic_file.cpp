#include "fs/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "error/os_error.h"
#include "fs/claim.h"
#include "fs/regular_file.h"
#include "text/utf8.h"

namespace ombrivale::fs {
namespace {

constexpr std::size_t random_digits = 16;
constexpr int max_attempts = 10;
constexpr std::string_view temporary_suffix = ".tmp";

std::string temporary_prefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Only the names this class makes for `path`: its other files and other files' temporaries are
// never touched.
bool is_temporary_of(const std::filesystem::path& path, const std::string& name) {
    const std::string prefix = temporary_prefix(path);
    if (name.size() != prefix.size() + random_digits + temporary_suffix.size()) return false;
    if (!name.starts_with(prefix) || !name.ends_with(temporary_suffix)) return false;
    const std::string_view digits = std::string_view(name).substr(prefix.size(), random_digits);
    return std::ranges::all_of(digits, is_hex_digit);
}

void remove_if_abandoned(const std::filesystem::path& temporary) {
    // O_RDWR, because some network file systems grant an exclusive lock only to a writer.
    const auto fd = open_regular_file(temporary, O_RDWR | O_NOFOLLOW);
    if (fd && claim_abandoned(fd->get(), temporary)) ::unlink(temporary.c_str());
}

// Writers killed mid-write (a crash, a SIGKILL) leave their temporary files behind; each writer
// sweeps up those of earlier ones, never one that another writer is still filling.
void remove_leftovers(const std::filesystem::path& path) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(path.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        if (is_temporary_of(path, it->path().filename().string())) remove_if_abandoned(it->path());
    }
}

struct Created {
    UniqueFd fd;
    std::filesystem::path path;
};

// A new file beside `path`, named after it with a leading dot and a random part so listings pass
// it by and concurrent writers never share one, and locked as its writer's.
Result<Created> create_temporary_beside(const std::filesystem::path& path, mode_t mode) {
    static constexpr char hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        std::uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random) return os_error(errno);
        std::string name = temporary_prefix(path);
        for (std::size_t i = 0; i < random_digits; ++i, random >>= 4) name += hex[random & 0xF];
        auto candidate = path.parent_path() / (name + std::string(temporary_suffix));
        UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (fd.get() < 0 && errno != EEXIST) return os_error(errno);
        if (fd.get() >= 0 && claim_created(fd.get(), candidate)) return Created{std::move(fd), std::move(candidate)};
    }
    return os_error(EEXIST);
}

// Makes the rename itself durable, so after a crash the folder names the new file and not the
// old one that a key stored elsewhere no longer opens.
Result<void> sync_folder(const std::filesystem::path& folder) {
    const UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) return os_error(errno);
    return {};
}

}  // namespace

ReplacementFile::ReplacementFile(UniqueFd fd, std::filesystem::path temporary, std::filesystem::path path, mode_t mode)
    : fd_(std::move(fd)), temporary_(std::move(temporary)), path_(std::move(path)), mode_(mode) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      temporary_(std::move(other.temporary_)),
      path_(std::move(other.path_)),
      mode_(other.mode_),
      committed_(std::exchange(other.committed_, true)) {}

ReplacementFile::~ReplacementFile() {
    // Removed while still locked, so no other writer is left to clean up after this one.
    if (!committed_) ::unlink(temporary_.c_str());
}

Result<ReplacementFile> ReplacementFile::create(const std::filesystem::path& path, mode_t mode) {
    remove_leftovers(path);
    auto created = OMB_TRY(create_temporary_beside(path, mode));
    ReplacementFile file(std::move(created.fd), std::move(created.path), path, mode);
    return file;
}

Result<void> ReplacementFile::write(std::span<const unsigned char> bytes) { return write_all(fd_.get(), bytes); }

Result<void> ReplacementFile::commit() && {
    // The umask has narrowed the mode the file was created with, or taken the owner's own rights.
    if (::fchmod(fd_.get(), mode_) != 0) return os_error(errno);
    if (::fsync(fd_.get()) != 0) return os_error(errno);
    // Keeps the lock past the checked close until the file has its name, so no other writer takes
    // it for a leftover in between.
    const UniqueFd lock_holder(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (lock_holder.get() < 0) return os_error(errno);
    OMB_TRY(fd_.close());
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return os_error(errno);
    committed_ = true;
    return sync_folder(path_.parent_path());
}

Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode) {
    const std::string context = unwritable(path);
    auto file = OMB_TRY_CTX(ReplacementFile::create(path, mode), context);
    OMB_TRY_CTX(file.write(bytes), context);
    OMB_TRY_CTX(std::move(file).commit(), context);
    return {};
}

std::string unwritable(const std::filesystem::path& path) {
    return "não foi possível gravar " + text::lossy_utf8(path.string());
}

}  // namespace ombrivale::fs
