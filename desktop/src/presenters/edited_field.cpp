#include "presenters/edited_field.h"

#include <algorithm>

namespace ombrivale::desktop {

namespace {

// The engine answers every edit it takes in order; one it drops (a switcher query sent while the
// switcher closes) stays unanswered, so only the newest few are remembered.
constexpr std::size_t most_unanswered = 64;

}  // namespace

void EditedField::edited(std::string_view text) {
    unanswered_.emplace_back(text);
    if (unanswered_.size() > most_unanswered) unanswered_.pop_front();
}

std::optional<std::string> EditedField::on_snapshot(std::string_view engine_value, std::string_view field_text) {
    const bool unchanged = !engine_value_ || *engine_value_ == engine_value;
    engine_value_ = std::string(engine_value);
    // The engine has not reached the edits on their way yet. Tested first: the value it still holds
    // may equal one of them (typing "a", then erasing it).
    if (!unanswered_.empty() && unchanged) return std::nullopt;
    const auto echo = std::ranges::find(unanswered_, engine_value);
    if (echo != unanswered_.end()) {
        // This edit and every older one are answered; the field may already hold a newer text.
        unanswered_.erase(unanswered_.begin(), echo + 1);
        return std::nullopt;
    }
    unanswered_.clear();
    if (engine_value == field_text) return std::nullopt;
    return std::string(engine_value);
}

}  // namespace ombrivale::desktop
