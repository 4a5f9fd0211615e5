#pragma once

#include <chrono>
#include <filesystem>

#include "error/error.h"

namespace ombrivale::fs {

// An exclusive lock on a lock file, shared by every process of the user that names the same path.
// Threads of one process exclude each other as well, because each acquisition opens the file anew.
// The file is created (mode 0600) when missing and never removed: removing it would let a later
// process lock a new file while an earlier one still holds the old.
class FileLock {
public:
    // Opens the lock file without taking the lock: a caller can find a broken lock file before it
    // starts work that would need it. Errors are the operating system's, without context.
    static Result<FileLock> open(const std::filesystem::path& path);
    // Opens the lock file and blocks until the lock is free.
    static Result<FileLock> acquire(const std::filesystem::path& path);

    // Takes the lock, waiting at most `wait`; false when another holder kept it all that time.
    Result<bool> lock_within(std::chrono::milliseconds wait);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}

    int fd_ = -1;
};

}  // namespace ombrivale::fs
