#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/error.h"
#include "secret/secret.h"

namespace ombrivale::prompt {

// The terminal prompts of the command-line program. Each reads keys from the controlling terminal,
// draws itself on standard error without colours, and leaves the terminal as it found it. A
// cancelled prompt (Escape, Ctrl-C) returns a `Cancelled` error; one that cannot run (no terminal,
// a read failure, the terminal closing) returns an error saying why.

struct Cancelled : ErrorKind {
    std::string message() const override { return "Operação cancelada."; }
    std::string debug() const override { return "prompt::Cancelled"; }
};

// Whether Enter on an empty answer is an answer; when it is not, the prompt waits for text.
enum class Empty { Refused, Accepted };

// Arrow keys or j/k move, Enter chooses; the result is the index of the chosen item.
Result<std::size_t> select(std::string_view prompt, std::span<const std::string> items, std::size_t initial_index = 0);

// A line of text, pre-filled with `initial` for editing: arrows, Home/End, Backspace/Delete, and
// Ctrl-U to clear what precedes the cursor.
Result<std::string> input(std::string_view prompt, std::string_view initial = {}, Empty empty = Empty::Refused);

// Hidden input: nothing typed is shown. The answer and every copy on the way are wiped.
Result<SecretString> password(std::string_view prompt, Empty empty = Empty::Refused);

// "s" or "y" for yes, "n" for no; Enter takes the default when there is one.
Result<bool> confirm(std::string_view prompt, std::optional<bool> default_answer);

}  // namespace ombrivale::prompt
