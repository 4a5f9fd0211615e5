/*
 * Builds the strings the prompts write: cursor movement and clearing sequences, text with control
 * characters made visible, and list lines cut to the window width. erase_list relies on
 * draw_list's line count: it climbs list_height minus one lines back to the prompt, which lands
 * correctly only because no drawn line is long enough to wrap.
 */
#include "prompt/screen.h"

#include <algorithm>

#include "text/visible.h"

namespace ombrivale::prompt {

namespace {

constexpr std::string_view kClearToEnd = "\x1b[K";
constexpr std::string_view kClearBelow = "\x1b[J";

// A count of zero yields no sequence, since ANSI cursor movement reads a parameter of 0 as 1.
std::string cursor_left(std::size_t columns) {
    return columns == 0 ? std::string() : "\x1b[" + std::to_string(columns) + "D";
}

std::string cursor_up(std::size_t lines) { return lines == 0 ? std::string() : "\x1b[" + std::to_string(lines) + "A"; }

// UTF-8 continuation bytes have the form 10xxxxxx, so counting every other byte counts characters.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// The first `limit` characters of the text, so the line fits the terminal's width.
std::string_view cut(std::string_view utf8, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (is_continuation(utf8[i])) continue;
        // For "héllo" with limit 2, the loop reaches the first "l" at byte 3 with two characters
        // seen and returns "hé"; it only cuts at a lead byte, never inside a character.
        if (seen++ == limit) return utf8.substr(0, i);
    }
    return utf8;
}

std::string labelled(std::string_view prompt, std::string_view value) {
    return text::visible(prompt) + ": " + text::visible(value);
}

}  // namespace

std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char b) { return !is_continuation(b); }));
}

std::string draw_line(std::string_view prompt, const Line& line) {
    std::string out = "\r";
    out += labelled(prompt, line.text);
    out += kClearToEnd;
    // line.cursor is a byte offset into the raw text; the escaped tail after it is what appears
    // right of the cursor on screen.
    out += cursor_left(characters(text::visible(std::string_view(line.text).substr(line.cursor))));
    return out;
}

std::string draw_hidden(std::string_view prompt) { return text::visible(prompt) + ": "; }

std::string draw_question(std::string_view prompt, std::optional<bool> default_answer) {
    // The capital letter marks the answer Enter will take.
    std::string_view choices = !default_answer ? "[s/n]" : *default_answer ? "[S/n]" : "[s/N]";
    return text::visible(prompt) + " " + std::string(choices) + " ";
}

std::string draw_answer(bool yes) { return yes ? "sim\r\n" : "não\r\n"; }

// One line for the prompt plus the item lines, at most `visible` of them.
std::size_t list_height(const ListView& view) { return 1 + std::min(view.visible, view.items.size()); }

std::string draw_list(const ListView& view, const Choice& choice) {
    // The last column is left free: writing into it wraps the line on some terminals.
    std::size_t width = view.columns > 0 ? view.columns - 1 : std::string_view::npos;
    std::string out(cut(text::visible(view.prompt), width));
    std::size_t end = std::min(choice.first + view.visible, view.items.size());
    for (std::size_t i = choice.first; i < end; ++i) {
        out += "\r\n";
        out += i == choice.selected ? "> " : "  ";
        // Two columns go to the marker; a width of 2 or less leaves the item text empty.
        out += cut(text::visible(view.items[i]), width > 2 ? width - 2 : 0);
    }
    return out;
}

std::string erase_list(const ListView& view) {
    // The carriage return goes to column 0, then the cursor climbs to the prompt line and
    // everything from there down is cleared.
    return "\r" + cursor_up(list_height(view) - 1) + std::string(kClearBelow);
}

std::string draw_chosen(const ListView& view, std::optional<std::size_t> chosen) {
    std::string out = erase_list(view);
    out += chosen ? labelled(view.prompt, view.items[*chosen]) : text::visible(view.prompt);
    out += "\r\n";
    return out;
}

}  // namespace ombrivale::prompt
