#include "local_tty/raw_mode.h"

#include <errno.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "error/os_error.h"

namespace ombrivale::cli::local_tty {
namespace {

// What was typed and not yet read is dropped first: restored echo would show a half-typed secret,
// and the shell would read it as its next command.
void put_back_after_a_signal(int fd, const termios& saved) {
    ::tcflush(fd, TCIFLUSH);
    ::tcsetattr(fd, TCSANOW, &saved);
}

}  // namespace

Result<RawMode> RawMode::enter(int fd, RawOutput output) {
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) return os_error(errno, "tcgetattr");
    termios raw = saved;
    ::cfmakeraw(&raw);
    if (output == RawOutput::Kept) raw.c_oflag = saved.c_oflag;

    // Before the terminal goes raw: a signal in between must find it to put back.
    platform::BeforeSignalEnd put_back([fd, saved] { put_back_after_a_signal(fd, saved); });
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) return os_error(errno, "tcsetattr (raw)");
    return RawMode(fd, saved, std::move(put_back));
}

RawMode::RawMode(RawMode&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), saved_(other.saved_), put_back_(std::move(other.put_back_)) {}

void RawMode::restore() {
    if (fd_ < 0) return;
    ::tcsetattr(fd_, TCSANOW, &saved_);
    fd_ = -1;
    put_back_.reset();
}

}  // namespace ombrivale::cli::local_tty
