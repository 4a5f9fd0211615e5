#include "identity/login_lock.h"

#include "config/data_dir.h"

namespace ombrivale::identity {

namespace {

struct LockFile {
    fs::FileLock lock;
    std::string path;
};

Result<LockFile> open_lock_file() {
    const std::string path = (OMB_TRY(data_dir()) / "login.lock").string();
    fs::FileLock lock = OMB_TRY_CTX(fs::FileLock::open(path), "não foi possível abrir a trava de login " + path);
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
