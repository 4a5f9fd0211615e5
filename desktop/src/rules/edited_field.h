#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "state/secret_text.h"

namespace ombrivale::desktop {

// A text field whose content also lives in the engine: every edit goes out as an action, and every
// snapshot comes back with the engine's value. That value may echo an edit the user has since typed
// past, or predate the edits still on their way (a snapshot for an icon that arrived meanwhile).
// The field ignores both, so typing never jumps back, and adopts any other value (the engine
// cleared the search on a logout, say).
//
// `Text` is std::string, or state::SecretText for a password: the edits it remembers are then
// shares of the wiping buffers the actions carried, never plain copies.
template <class Text>
class BasicEditedField {
public:
    // The user edited the field, which now holds `text`; the caller sends it.
    void edited(Text text);

    // The engine's value in a new snapshot, with what the field holds now. Gives the text the field
    // must take, or none to leave it alone.
    std::optional<Text> on_snapshot(const Text& engine_value, std::string_view field_text);

private:
    // Edits sent and not yet seen in a snapshot, oldest first.
    std::deque<Text> unanswered_;
    // The engine's value in the latest snapshot; none before the first.
    std::optional<Text> engine_value_;
};

using EditedField = BasicEditedField<std::string>;
using EditedSecret = BasicEditedField<state::SecretText>;

}  // namespace ombrivale::desktop
