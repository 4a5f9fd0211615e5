#pragma once

#include <cstdint>

namespace ombrivale::cli::inline_terminal {

struct WindowSize {
    std::uint16_t cols = 80;
    std::uint16_t rows = 24;

    bool operator==(const WindowSize&) const = default;
};

// The size of the terminal on `fd`; 80 by 24 when it does not tell or reports a zero.
WindowSize window_size(int fd);

}  // namespace ombrivale::cli::inline_terminal
