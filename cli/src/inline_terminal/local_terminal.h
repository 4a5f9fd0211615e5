#pragma once

#include <termios.h>

#include <cstdint>

#include "error/error.h"

namespace ombrivale::cli::inline_terminal {

struct WindowSize {
    std::uint16_t cols = 80;
    std::uint16_t rows = 24;

    bool operator==(const WindowSize&) const = default;
};

// The size of the terminal on `fd`; 80 by 24 when it does not tell or reports a zero.
WindowSize window_size(int fd);

// The terminal on `fd` in the platform's standard raw mode for as long as the value lives: every
// key goes to the remote side as typed (Ctrl-C included), and remote output reaches the screen
// untranslated, as the remote terminal wrote it. `restore` puts the saved settings back early.
class RawTerminal {
public:
    static Result<RawTerminal> enter(int fd);

    RawTerminal(RawTerminal&& other) noexcept;
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    RawTerminal& operator=(RawTerminal&&) = delete;
    ~RawTerminal() { restore(); }

    // A failure to restore is ignored: there is nothing better to do with the terminal then.
    void restore();

private:
    RawTerminal(int fd, const termios& saved) : fd_(fd), saved_(saved) {}

    int fd_ = -1;  // -1 once restored
    termios saved_{};
};

}  // namespace ombrivale::cli::inline_terminal
