#include "inline_terminal/local_terminal.h"

#include <errno.h>
#include <sys/ioctl.h>

#include <string>
#include <system_error>

namespace ombrivale::cli::inline_terminal {
namespace {

std::string os_message(int code) { return std::error_code(code, std::generic_category()).message(); }

}  // namespace

WindowSize window_size(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
    return {size.ws_col, size.ws_row};
}

Result<RawTerminal> RawTerminal::enter(int fd) {
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) return fail("tcgetattr: " + os_message(errno));
    termios raw = saved;
    ::cfmakeraw(&raw);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) return fail("tcsetattr (raw): " + os_message(errno));
    return RawTerminal(fd, saved);
}

RawTerminal::RawTerminal(RawTerminal&& other) noexcept : fd_(other.fd_), saved_(other.saved_) { other.fd_ = -1; }

void RawTerminal::restore() {
    if (fd_ < 0) return;
    ::tcsetattr(fd_, TCSANOW, &saved_);
    fd_ = -1;
}

}  // namespace ombrivale::cli::inline_terminal
