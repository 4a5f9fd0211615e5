#pragma once

#include <filesystem>

#include "error/error.h"

namespace ombrivale::fs {

// An exclusive lock on a lock file, shared by every process of the user that names the same path.
// Threads of one process exclude each other as well, because each acquisition opens the file anew.
// The file is created (mode 0600) when missing and never removed: removing it would let a later
// process lock a new file while an earlier one still holds the old.
class FileLock {
public:
    // Blocks until the lock is free. Errors are the operating system's, without context.
    static Result<FileLock> acquire(const std::filesystem::path& path);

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
