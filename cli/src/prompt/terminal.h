#pragma once

#include <cstddef>
#include <string_view>

#include "error/error.h"
#include "prompt/keys.h"

namespace ombrivale::prompt {

// Where the prompts talk to the person: keys come from the controlling terminal (standard input
// when it is one, else /dev/tty, so a prompt still works while standard input carries data), and
// the prompts are drawn on standard error.
class Terminal {
public:
    static Result<Terminal> open();

    Terminal(Terminal&& other) noexcept;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    Terminal& operator=(Terminal&&) = delete;
    ~Terminal();

    int input() const { return input_; }
    Result<void> write(std::string_view text) const;
    // Waits for the next key. `key` is an out-parameter so that a typed secret character is never
    // copied into a temporary that nobody wipes.
    Result<void> read_key(KeyDecoder& decoder, Key& key) const;

    struct Size {
        std::size_t columns;
        std::size_t rows;
    };
    // The window size, 80 by 24 when the terminal does not tell.
    Size size() const;

private:
    Terminal(int input, bool owns_input) : input_(input), owns_input_(owns_input) {}
    Result<bool> wait_readable(int timeout_ms) const;

    int input_ = -1;
    bool owns_input_ = false;
};

}  // namespace ombrivale::prompt
