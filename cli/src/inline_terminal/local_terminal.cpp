/*
 * Reads the window size of a terminal descriptor, falling back to the 80 by 24 defaults of
 * WindowSize.
 */
#include "inline_terminal/local_terminal.h"

#include <sys/ioctl.h>

namespace ombrivale::cli::inline_terminal {

WindowSize window_size(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
    return {size.ws_col, size.ws_row};
}

}  // namespace ombrivale::cli::inline_terminal
