#pragma once

#include <termios.h>

#include <optional>

#include "error/error.h"
#include "platform/signal_owner.h"

namespace ombrivale::cli::local_tty {

// What raw mode does to output written to the terminal.
enum class RawOutput {
    Kept,         // output processing stays as it was: other writers keep their line ends
    Untranslated  // output reaches the screen as written, as a remote terminal expects
};

// The terminal on `fd` in the platform's raw mode for as long as the value lives: keys arrive one
// by one as typed, nothing is echoed, and Ctrl-C is a key rather than a signal. The saved settings
// come back when the value is destroyed or `restore` is called, and also when a signal ends the
// program meanwhile (from kill, or a closing window): the owner of the program's signals puts the
// terminal back first.
class RawMode {
public:
    static Result<RawMode> enter(int fd, RawOutput output);

    RawMode(RawMode&& other) noexcept;
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    RawMode& operator=(RawMode&&) = delete;
    ~RawMode() { restore(); }

    // A failure to restore is ignored: there is nothing better to do with the terminal then.
    void restore();

private:
    RawMode(int fd, const termios& saved, platform::BeforeSignalEnd put_back)
        : fd_(fd), saved_(saved), put_back_(std::move(put_back)) {}

    int fd_ = -1;  // -1 once restored or moved from
    termios saved_{};
    std::optional<platform::BeforeSignalEnd> put_back_;
};

}  // namespace ombrivale::cli::local_tty
