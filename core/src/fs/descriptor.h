#pragma once

#include <unistd.h>

#include <span>
#include <string_view>
#include <utility>

#include "error/error.h"

// File descriptors: the one owner type, and writing every byte to one.
namespace ombrivale::fs {

// Owns one file descriptor and closes it when dropped; -1 owns nothing.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    // Closes now, ignoring how that went.
    void reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    // Closes now and says how that went: some file systems report a failed write-back only here,
    // so a file that must be whole checks it. The error is the operating system's.
    Result<void> close();

private:
    int fd_ = -1;
};

// Writes every byte, resuming after short writes and interruptions. The error is the operating
// system's (`OsError`).
Result<void> write_all(int fd, std::span<const unsigned char> bytes);
inline Result<void> write_all(int fd, std::string_view text) {
    return write_all(fd, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

}  // namespace ombrivale::fs
