/*
 * Both claims take an exclusive flock on the descriptor, then compare its device and inode with
 * whatever the path names now.
 */
#include "fs/claim.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace ombrivale::fs {

namespace {

bool take_lock(int fd, int how) {
    // A signal interrupting the wait is retried rather than taken as a refusal.
    while (::flock(fd, how) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool still_named(int fd, const std::filesystem::path& path) {
    struct stat open {};
    struct stat named {};
    // Uses lstat, so a symbolic link put at the path is compared as itself.
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

bool claim_created(int fd, const std::filesystem::path& path) {
    // A lock that fails outright counts as claimed.
    return !take_lock(fd, LOCK_EX) || still_named(fd, path);
}

bool claim_abandoned(int fd, const std::filesystem::path& path) {
    return take_lock(fd, LOCK_EX | LOCK_NB) && still_named(fd, path);
}

}  // namespace ombrivale::fs
