/*
 * Key handlers for prompts: each takes one decoded key and the prompt's state, updates the state
 * in place, and reports whether the prompt is still editing, was submitted or was cancelled.
 * Cursor moves and deletions step over whole UTF-8 characters by skipping continuation bytes, so a
 * byte offset never lands inside a character. List choices keep the selected item inside a
 * scrolling window of visible rows.
 */
#include "prompt/editing.h"

#include <algorithm>
#include <string_view>

namespace ombrivale::prompt {

namespace {

// Continuation bytes have the form 10xxxxxx; for example é is C3 A9, and A9 & C0 is 80.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// Steps back over continuation bytes to the lead byte: with the text "aé" and at 3, at goes to 2
// (a continuation byte) and then to 1, the start of é.
std::size_t previous_boundary(std::string_view text, std::size_t at) {
    if (at == 0) return 0;
    do --at;
    while (at > 0 && is_continuation(text[at]));
    return at;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    do ++at;
    while (at < text.size() && is_continuation(text[at]));
    return at;
}

Outcome on_enter(bool empty, bool allow_empty) { return empty && !allow_empty ? Outcome::Editing : Outcome::Submitted; }

bool cancels(const Key& key) { return key.code == KeyCode::Escape || key.code == KeyCode::Interrupt; }

}  // namespace

Outcome edit_line(Line& line, const Key& key, bool allow_empty) {
    std::string& text = line.text;
    std::size_t& cursor = line.cursor;
    switch (key.code) {
        case KeyCode::Char:
            // A Char key carries its UTF-8 bytes, so the cursor advances by their count and stays
            // on a boundary.
            text.insert(cursor, key.text());
            cursor += key.size;
            break;
        case KeyCode::Left: cursor = previous_boundary(text, cursor); break;
        case KeyCode::Right: cursor = next_boundary(text, cursor); break;
        case KeyCode::Home: cursor = 0; break;
        case KeyCode::End: cursor = text.size(); break;
        case KeyCode::Backspace: {
            std::size_t from = previous_boundary(text, cursor);
            text.erase(from, cursor - from);
            cursor = from;
            break;
        }
        case KeyCode::Delete: text.erase(cursor, next_boundary(text, cursor) - cursor); break;
        case KeyCode::KillLine:
            // Ctrl-U removes only what lies left of the cursor.
            text.erase(0, cursor);
            cursor = 0;
            break;
        case KeyCode::Enter: return on_enter(text.empty(), allow_empty);
        case KeyCode::Escape:
        case KeyCode::Interrupt: return Outcome::Cancelled;
        case KeyCode::Up:
        case KeyCode::Down: break;
    }
    return Outcome::Editing;
}

Outcome edit_hidden(SecretString& text, const Key& key, bool allow_empty) {
    switch (key.code) {
        case KeyCode::Char: text.append(key.text()); break;
        case KeyCode::Backspace:
            // On empty text previous_boundary returns 0, so Backspace yields an empty copy.
            text = SecretString(text.view().substr(0, previous_boundary(text.view(), text.size())));
            break;
        case KeyCode::KillLine: text = SecretString(); break;
        case KeyCode::Enter: return on_enter(text.empty(), allow_empty);
        // Arrows, Home, End and Delete are ignored here; only Escape and Interrupt cancel.
        default:
            if (cancels(key)) return Outcome::Cancelled;
            break;
    }
    return Outcome::Editing;
}

Choice initial_choice(std::size_t selected, std::size_t count, std::size_t visible) {
    Choice choice;
    // The requested selection is clamped to the last item: selected 9, count 5 and visible 3 give
    // selected 4 and first 2, so items 2 to 4 show.
    choice.selected = count == 0 ? 0 : std::min(selected, count - 1);
    if (visible > 0 && choice.selected >= visible) choice.first = choice.selected - visible + 1;
    return choice;
}

Outcome move_choice(Choice& choice, const Key& key, std::size_t count, std::size_t visible) {
    if (cancels(key)) return Outcome::Cancelled;
    if (key.code == KeyCode::Enter) return Outcome::Submitted;
    bool up = key.code == KeyCode::Up || (key.code == KeyCode::Char && key.text() == "k");
    bool down = key.code == KeyCode::Down || (key.code == KeyCode::Char && key.text() == "j");
    if (count == 0 || (!up && !down)) return Outcome::Editing;
    // The list wraps around, so the last item is one key away from the first.
    choice.selected = up ? (choice.selected + count - 1) % count : (choice.selected + 1) % count;
    if (choice.selected < choice.first) choice.first = choice.selected;
    // Keeps the selection on screen: Up from 0 with count 5 and visible 3 gives selected 4 and
    // first 2.
    if (visible > 0 && choice.selected >= choice.first + visible) choice.first = choice.selected - visible + 1;
    return Outcome::Editing;
}

Answer answer(const Key& key, std::optional<bool> default_answer) {
    if (cancels(key)) return {Outcome::Cancelled, false};
    if (key.code == KeyCode::Enter) {
        if (default_answer) return {Outcome::Submitted, *default_answer};
        // Enter without a default returns Editing, so the question keeps waiting.
        return {};
    }
    if (key.code != KeyCode::Char) return {};
    std::string_view typed = key.text();
    if (typed == "s" || typed == "S" || typed == "y" || typed == "Y") return {Outcome::Submitted, true};
    if (typed == "n" || typed == "N") return {Outcome::Submitted, false};
    return {};
}

}  // namespace ombrivale::prompt
