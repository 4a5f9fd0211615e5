#pragma once

#include <chrono>
#include <filesystem>

#include "error/error.h"
#include "fs/descriptor.h"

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
    // Opens an existing lock file, or a folder, for reading alone, without creating anything: a lock
    // needs no right to write, so it still serves where nothing can be written. A link as the last
    // component is refused, as by `open`. Errors as for `open`.
    static Result<FileLock> open_read_only(const std::filesystem::path& path);
    // Opens the lock file and blocks until the lock is free.
    static Result<FileLock> acquire(const std::filesystem::path& path);

    // Takes the lock, waiting at most `wait`; false when another holder kept it all that time.
    Result<bool> lock_within(std::chrono::milliseconds wait);

private:
    explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}

    // Closing the only descriptor of the open file releases the lock.
    UniqueFd fd_;
};

}  // namespace ombrivale::fs
