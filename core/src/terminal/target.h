#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "error/error.h"
#include "terminal/frames.h"

namespace ombrivale::terminal {

// What to open on the device: an interactive terminal, or a command when `command` is set.
struct TerminalTarget {
    std::string term;               // the terminal type for the remote side
    std::string sealed_credential;  // the token's, forwarded untouched
    std::optional<std::string> command;
    std::uint16_t cols = 0;
    std::uint16_t rows = 0;
    bool tty = false;  // whether the command wants a terminal; meaningless without one

    // The JSON of the OPEN frame. Texts that are not UTF-8 are refused rather than altered: a
    // command must run exactly as typed or not at all.
    Result<Bytes> open_payload() const;
};

}  // namespace ombrivale::terminal
