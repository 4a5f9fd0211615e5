#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace ombrivale::desktop {

// A text field whose content also lives in the engine: every edit goes out as an action, and every
// snapshot comes back with the engine's value. That value may echo an edit the user has since typed
// past, or predate the edits still on their way (a snapshot for an icon that arrived meanwhile).
// The field ignores both, so typing never jumps back, and adopts any other value (the engine
// cleared the search on a logout, say).
class EditedField {
public:
    // The user edited the field, which now holds `text`; the caller sends it.
    void edited(std::string_view text);

    // The engine's value in a new snapshot, with what the field holds now. Gives the text the field
    // must take, or none to leave it alone.
    std::optional<std::string> on_snapshot(std::string_view engine_value, std::string_view field_text);

private:
    // Edits sent and not yet seen in a snapshot, oldest first.
    std::deque<std::string> unanswered_;
    // The engine's value in the latest snapshot; none before the first.
    std::optional<std::string> engine_value_;
};

}  // namespace ombrivale::desktop
