#pragma once

#include <utility>

#include "error/error.h"
#include "terminal_io/raw_terminal.h"

namespace ombrivale::prompt {

// The terminal in raw mode while a prompt reads keys, restored however the prompt ends (signals
// included, see `RawTerminal`). Output processing stays as it was: the prompts end their lines
// themselves, and whatever else writes to the terminal meanwhile keeps its line ends.
class RawMode {
public:
    static Result<RawMode> enter(int fd);

private:
    explicit RawMode(cli::terminal_io::RawTerminal raw) : raw_(std::move(raw)) {}

    cli::terminal_io::RawTerminal raw_;
};

}  // namespace ombrivale::prompt
