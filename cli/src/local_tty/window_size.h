#pragma once

#include <cstdint>
#include <optional>

namespace ombrivale::cli::local_tty {

// 80 by 24 unless a terminal says otherwise.
struct WindowSize {
    std::uint16_t cols = 80;
    std::uint16_t rows = 24;

    bool operator==(const WindowSize&) const = default;
};

// The size of the terminal on `fd`; none when it does not tell or reports a zero.
std::optional<WindowSize> window_size(int fd);

}  // namespace ombrivale::cli::local_tty
