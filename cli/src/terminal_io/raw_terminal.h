#pragma once

#include <termios.h>

#include "error/error.h"

namespace ombrivale::cli::terminal_io {

// What raw mode does to output written to the terminal.
enum class RawOutput {
    Kept,         // output processing stays as it was: other writers keep their line ends
    Untranslated  // output reaches the screen as written, as a remote terminal expects
};

// The terminal on `fd` in the platform's raw mode for as long as the value lives: keys arrive one
// by one as typed, nothing is echoed, and Ctrl-C is a key rather than a signal. The saved settings
// come back when the value is destroyed or `restore` is called, and also when SIGINT, SIGTERM or
// SIGHUP arrives meanwhile (from kill, or a closing window): the handler puts the terminal back and
// re-raises the signal with the handling the program had before, so the program still ends as
// that signal ends it. Only one terminal is in raw mode at a time.
class RawTerminal {
public:
    static Result<RawTerminal> enter(int fd, RawOutput output);

    RawTerminal(RawTerminal&& other) noexcept;
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    RawTerminal& operator=(RawTerminal&&) = delete;
    ~RawTerminal() { restore(); }

    // A failure to restore is ignored: there is nothing better to do with the terminal then.
    void restore();

private:
    RawTerminal(int fd, const termios& saved) : fd_(fd), saved_(saved) {}

    int fd_ = -1;  // -1 once restored or moved from
    termios saved_{};
};

}  // namespace ombrivale::cli::terminal_io
