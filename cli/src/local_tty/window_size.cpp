/*
 * Asks the terminal on a descriptor for its size, giving none on ioctl failure or on a zero
 * dimension.
 */
#include "local_tty/window_size.h"

#include <sys/ioctl.h>

namespace ombrivale::cli::local_tty {

std::optional<WindowSize> window_size(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
    return WindowSize{size.ws_col, size.ws_row};
}

}  // namespace ombrivale::cli::local_tty
