#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "prompt/editing.h"

namespace ombrivale::prompt {

// What the prompts write to the terminal: plain text and cursor movement, never colours. Lines end
// in "\r\n" because raw mode may leave no output processing to add the carriage return. Prompts,
// items and answers may hold the service's texts (access and user names), so their control
// characters are drawn as visible escapes, and cursor movements count the escaped text.

std::string draw_line(std::string_view prompt, const Line& line);
std::string draw_hidden(std::string_view prompt);
std::string draw_question(std::string_view prompt, std::optional<bool> default_answer);
std::string draw_answer(bool yes);

// The list is the prompt followed by the items on screen, the selected one marked with "> ". Each
// line is cut to `columns` so that none wraps: the redraw counts lines to move back over them.
struct ListView {
    std::string_view prompt;
    std::span<const std::string> items;
    std::size_t visible = 0;
    std::size_t columns = 0;
};
std::string draw_list(const ListView& view, const Choice& choice);
std::size_t list_height(const ListView& view);
// Back to the start of what draw_list wrote, clearing it.
std::string erase_list(const ListView& view);
// What stays on screen once the list is answered: the prompt and the chosen item, or only the
// prompt when it was cancelled.
std::string draw_chosen(const ListView& view, std::optional<std::size_t> chosen);

std::size_t characters(std::string_view utf8);

}  // namespace ombrivale::prompt
