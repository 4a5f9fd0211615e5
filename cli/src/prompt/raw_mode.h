#pragma once

#include <termios.h>

#include "error/error.h"

namespace ombrivale::prompt {

// The terminal in raw mode for as long as the value lives: keys arrive one by one, nothing is
// echoed, and Ctrl-C is a key rather than a signal. The saved settings come back when the value is
// destroyed, and also when SIGINT or SIGTERM arrives meanwhile (from kill, say): the handler puts
// the terminal back and re-raises the signal with the handling the program had before. Only one
// terminal is in raw mode at a time.
class RawMode {
public:
    static Result<RawMode> enter(int fd);

    RawMode(RawMode&& other) noexcept;
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    RawMode& operator=(RawMode&&) = delete;
    ~RawMode();

private:
    RawMode(int fd, const termios& saved) : fd_(fd), saved_(saved) {}

    int fd_ = -1;
    termios saved_{};
};

}  // namespace ombrivale::prompt
