#include "prompt/prompt.h"

#include <algorithm>

#include "local_tty/raw_mode.h"
#include "prompt/controlling_tty.h"
#include "prompt/editing.h"
#include "prompt/keys.h"
#include "prompt/screen.h"

namespace ombrivale::prompt {

namespace {

constexpr std::string_view kNewLine = "\r\n";

// The key being handled; it may be a character of a secret, so it is wiped however the loop ends.
struct HeldKey {
    Key key;
    HeldKey() = default;
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    ~HeldKey() { wipe(key); }
};

// Runs `body` with the terminal in raw mode; the terminal's settings come back however it ends
// (signals included, see `RawMode`). Output processing stays as it was: the prompts end their lines
// themselves, and whatever else writes to the terminal meanwhile keeps its line ends.
template <class T, class Body>
Result<T> prompting(Body&& body) {
    const ControllingTty tty = OMB_TRY(ControllingTty::open());
    using cli::local_tty::RawMode;
    const RawMode raw = OMB_TRY(RawMode::enter(tty.input(), cli::local_tty::RawOutput::Kept));
    return body(tty);
}

// Hands keys to `step` until it ends the prompt: true when answered, false when cancelled.
template <class Step>
Result<bool> read_until_done(const ControllingTty& tty, Step&& step) {
    KeyDecoder decoder;
    HeldKey held;
    for (;;) {
        OMB_TRY(tty.read_key(decoder, held.key));
        Outcome outcome = OMB_TRY(step(held.key));
        if (outcome != Outcome::Editing) return outcome == Outcome::Submitted;
    }
}

}  // namespace

Result<std::size_t> select(std::string_view prompt, std::span<const std::string> items, std::size_t initial_index) {
    if (items.empty()) return fail("Não há o que escolher.");
    return prompting<std::size_t>([&](const ControllingTty& tty) -> Result<std::size_t> {
        const cli::local_tty::WindowSize size = tty.size();
        // The whole list must fit on the screen, or moving back up to redraw it would fall short.
        ListView view{prompt, items, std::max<std::size_t>(size.rows, 3) - 2, size.cols};
        Choice choice = initial_choice(initial_index, items.size(), view.visible);
        OMB_TRY(tty.write(draw_list(view, choice)));
        bool answered = OMB_TRY(read_until_done(tty, [&](const Key& key) -> Result<Outcome> {
            Outcome outcome = move_choice(choice, key, items.size(), view.visible);
            if (outcome == Outcome::Editing) OMB_TRY(tty.write(erase_list(view) + draw_list(view, choice)));
            return outcome;
        }));
        OMB_TRY(tty.write(draw_chosen(view, answered ? std::optional(choice.selected) : std::nullopt)));
        if (!answered) return fail(Cancelled{});
        return choice.selected;
    });
}

Result<std::string> input(std::string_view prompt, std::string_view initial, Empty empty) {
    return prompting<std::string>([&](const ControllingTty& tty) -> Result<std::string> {
        Line line{std::string(initial), initial.size()};
        OMB_TRY(tty.write(draw_line(prompt, line)));
        bool answered = OMB_TRY(read_until_done(tty, [&](const Key& key) -> Result<Outcome> {
            Outcome outcome = edit_line(line, key, empty == Empty::Accepted);
            if (outcome == Outcome::Editing) OMB_TRY(tty.write(draw_line(prompt, line)));
            return outcome;
        }));
        OMB_TRY(tty.write(kNewLine));
        if (!answered) return fail(Cancelled{});
        return std::move(line.text);
    });
}

Result<SecretString> password(std::string_view prompt, Empty empty) {
    return prompting<SecretString>([&](const ControllingTty& tty) -> Result<SecretString> {
        SecretString text;
        OMB_TRY(tty.write(draw_hidden(prompt)));
        bool answered = OMB_TRY(read_until_done(tty, [&](const Key& key) -> Result<Outcome> {
            return edit_hidden(text, key, empty == Empty::Accepted);
        }));
        OMB_TRY(tty.write(kNewLine));
        if (!answered) return fail(Cancelled{});
        return text;
    });
}

Result<bool> confirm(std::string_view prompt, std::optional<bool> default_answer) {
    return prompting<bool>([&](const ControllingTty& tty) -> Result<bool> {
        Answer given;
        OMB_TRY(tty.write(draw_question(prompt, default_answer)));
        bool answered = OMB_TRY(read_until_done(tty, [&](const Key& key) -> Result<Outcome> {
            given = answer(key, default_answer);
            return given.outcome;
        }));
        OMB_TRY(tty.write(answered ? draw_answer(given.yes) : std::string(kNewLine)));
        if (!answered) return fail(Cancelled{});
        return given.yes;
    });
}

}  // namespace ombrivale::prompt
