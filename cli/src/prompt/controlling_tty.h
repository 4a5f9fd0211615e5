#pragma once

#include <string_view>

#include "error/error.h"
#include "fs/descriptor.h"
#include "local_tty/window_size.h"
#include "prompt/keys.h"

namespace ombrivale::prompt {

// Where the prompts talk to the person: keys come from the controlling terminal (standard input
// when it is one, else /dev/tty, so a prompt still works while standard input carries data), and
// the prompts are drawn on standard error.
class ControllingTty {
public:
    static Result<ControllingTty> open();

    int input() const { return input_; }
    Result<void> write(std::string_view text) const;
    // Waits for the next key. `key` is an out-parameter so that a typed secret character is never
    // copied into a temporary that nobody wipes.
    Result<void> read_key(KeyDecoder& decoder, Key& key) const;

    // The window size, 80 by 24 when the terminal does not tell.
    cli::local_tty::WindowSize size() const;

private:
    ControllingTty(int input, fs::UniqueFd opened) : input_(input), opened_(std::move(opened)) {}
    Result<bool> wait_readable(int timeout_ms) const;

    int input_ = -1;
    fs::UniqueFd opened_;  // /dev/tty, when standard input is not a terminal
};

}  // namespace ombrivale::prompt
