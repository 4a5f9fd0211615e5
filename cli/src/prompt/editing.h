#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "prompt/keys.h"
#include "secret/secret.h"

namespace ombrivale::prompt {

// What a key did to a prompt.
enum class Outcome { Editing, Submitted, Cancelled };

// A visible line being edited; the cursor is a byte offset that always sits between characters.
struct Line {
    std::string text;
    std::size_t cursor = 0;
    bool operator==(const Line&) const = default;
};

// `allow_empty` false keeps Enter from submitting an empty line: the prompt simply waits for more.
Outcome edit_line(Line& line, const Key& key, bool allow_empty);

// Hidden input shows nothing, so there is no cursor to move: characters go to the end, Backspace
// takes the last one, Ctrl-U clears. Every shorter copy replaces the old buffer, which is wiped.
Outcome edit_hidden(SecretString& text, const Key& key, bool allow_empty);

// The highlighted item of a list and the first of the items on screen, for lists taller than the
// room the terminal gives them.
struct Choice {
    std::size_t selected = 0;
    std::size_t first = 0;
    bool operator==(const Choice&) const = default;
};

Choice initial_choice(std::size_t selected, std::size_t count, std::size_t visible);
Outcome move_choice(Choice& choice, const Key& key, std::size_t count, std::size_t visible);

// Answers a yes-or-no question: "s"/"y" and "n" answer at once, Enter takes the default when there
// is one and is ignored otherwise.
struct Answer {
    Outcome outcome = Outcome::Editing;
    bool yes = false;
    bool operator==(const Answer&) const = default;
};

Answer answer(const Key& key, std::optional<bool> default_answer);

}  // namespace ombrivale::prompt
