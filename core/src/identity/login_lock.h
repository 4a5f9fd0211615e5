#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "error/error.h"
#include "fs/file_lock.h"

namespace ombrivale::identity {

// The login lock stayed taken for the whole wait: another process is signing in or renewing the
// session, or hangs while doing so.
class LoginLockBusy final : public ErrorKind {
public:
    explicit LoginLockBusy(std::string path) : path_(std::move(path)) {}

    std::string message() const override {
        return "outro ombrivale está fazendo login ou renovando a sessão (" + path_ +
               " continua travado); tente de novo em instantes";
    }
    std::string debug() const override { return "LoginLockBusy { path: \"" + path_ + "\" }"; }

private:
    std::string path_;
};

// Held from reading the stored login until its replacement is written (or it is removed). Every
// process of the user takes the same lock file in the data directory (in a folder where none can be
// made, the folder itself), so the desktop application and the command-line program never spend
// one refresh token twice: with the provider's reuse detection, the second use would end the whole
// grant and sign the user out.
class LoginLock {
public:
    // A little over one token request's limit: a holder that takes longer hangs, and a waiter says
    // so rather than queueing behind it without end.
    static constexpr std::chrono::milliseconds default_wait = std::chrono::seconds(35);

    // Waits at most `wait` for the lock. Errors: the data directory's; the operating system's under
    // a context naming the lock file; `LoginLockBusy` once the wait is over.
    static Result<LoginLock> acquire(std::chrono::milliseconds wait = default_wait);

    // Opens the lock file without taking the lock, with the errors of `acquire`: a login checks it
    // before it sends the user to the browser, not after the round trip.
    static Result<void> check();

private:
    explicit LoginLock(fs::FileLock lock) : lock_(std::move(lock)) {}

    fs::FileLock lock_;
};

}  // namespace ombrivale::identity
