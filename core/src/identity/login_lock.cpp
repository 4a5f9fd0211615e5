#include "identity/login_lock.h"

#include <cerrno>

#include "config/data_dir.h"
#include "error/os_error.h"

namespace ombrivale::identity {

namespace {

struct LockFile {
    fs::FileLock lock;
    std::string path;
};

bool refuses_writing(const Error& error) {
    const auto* os = error.find<OsError>();
    return os && (os->code() == EROFS || os->code() == EACCES || os->code() == EPERM);
}

// The lock file, made when missing. A data folder that takes no change (a read-only file system, a
// folder the user may not write) must not stop the commands that only need the lock: an existing
// lock file locks as well opened for reading, and without one, which no program of the user can
// then make, they all lock the folder itself.
Result<fs::FileLock> open_lock(const std::filesystem::path& folder, const std::filesystem::path& path) {
    auto made = fs::FileLock::open(path);
    if (made || !refuses_writing(made.error())) return made;
    auto existing = fs::FileLock::open_read_only(path);
    if (existing) return existing;
    const auto* os = existing.error().find<OsError>();
    if (!os || os->code() != ENOENT) return made;
    // Through ".": a data folder that is itself a link is locked all the same.
    return fs::FileLock::open_read_only(folder / ".");
}

Result<LockFile> open_lock_file() {
    const std::filesystem::path folder = OMB_TRY(data_dir());
    const std::string path = (folder / "login.lock").string();
    fs::FileLock lock = OMB_TRY_CTX(open_lock(folder, path), "não foi possível abrir a trava de login " + path);
    return LockFile{std::move(lock), path};
}

}  // namespace

Result<LoginLock> LoginLock::acquire(std::chrono::milliseconds wait) {
    LockFile file = OMB_TRY(open_lock_file());
    const bool locked = OMB_TRY_CTX(file.lock.lock_within(wait), "não foi possível travar " + file.path);
    if (!locked) return fail(LoginLockBusy(file.path));
    return LoginLock(std::move(file.lock));
}

Result<void> LoginLock::check() {
    OMB_TRY(open_lock_file());
    return {};
}

}  // namespace ombrivale::identity
