#pragma once

#include "error/error.h"

namespace ombrivale::identity {

// Held from reading the stored login until its replacement is written (or it is removed). Every
// process of the user takes the same lock file in the data directory, so the desktop application
// and the command-line program never spend one refresh token twice: with the provider's reuse
// detection, the second use would end the whole grant and sign the user out. Threads of one process
// exclude each other as well, because each acquisition opens the file anew.
class LoginLock {
public:
    // Blocks until the lock is free. Errors: the data directory's, or the operating system's.
    static Result<LoginLock> acquire();

    LoginLock(LoginLock&& other) noexcept;
    LoginLock& operator=(LoginLock&&) = delete;
    LoginLock(const LoginLock&) = delete;
    LoginLock& operator=(const LoginLock&) = delete;
    ~LoginLock();

private:
    explicit LoginLock(int fd) : fd_(fd) {}

    int fd_ = -1;
};

}  // namespace ombrivale::identity
