#pragma once

#include <utility>

#include "error/error.h"
#include "fs/file_lock.h"

namespace ombrivale::identity {

// Held from reading the stored login until its replacement is written (or it is removed). Every
// process of the user takes the same lock file in the data directory, so the desktop application
// and the command-line program never spend one refresh token twice: with the provider's reuse
// detection, the second use would end the whole grant and sign the user out.
class LoginLock {
public:
    // Blocks until the lock is free. Errors: the data directory's, or the operating system's.
    static Result<LoginLock> acquire();

private:
    explicit LoginLock(fs::FileLock lock) : lock_(std::move(lock)) {}

    fs::FileLock lock_;
};

}  // namespace ombrivale::identity
