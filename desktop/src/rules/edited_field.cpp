#include "rules/edited_field.h"

#include <algorithm>

namespace ombrivale::desktop {

namespace {

// The engine answers every edit it takes in order; one it drops (a switcher query sent while the
// switcher closes) stays unanswered, so only the newest few are remembered.
constexpr std::size_t most_unanswered = 64;

std::string_view view_of(const std::string& text) { return text; }
std::string_view view_of(const state::SecretText& text) { return text.view(); }

}  // namespace

template <class Text>
void BasicEditedField<Text>::edited(Text text) {
    unanswered_.push_back(std::move(text));
    if (unanswered_.size() > most_unanswered) unanswered_.pop_front();
}

template <class Text>
std::optional<Text> BasicEditedField<Text>::on_snapshot(const Text& engine_value, std::string_view field_text) {
    const bool unchanged = !engine_value_ || view_of(*engine_value_) == view_of(engine_value);
    engine_value_ = engine_value;
    // The engine has not reached the edits on their way yet. Tested first: the value it still holds
    // may equal one of them (typing "a", then erasing it).
    if (!unanswered_.empty() && unchanged) return std::nullopt;
    const auto echo =
        std::ranges::find_if(unanswered_, [&](const Text& sent) { return view_of(sent) == view_of(engine_value); });
    if (echo != unanswered_.end()) {
        // This edit and every older one are answered; the field may already hold a newer text.
        unanswered_.erase(unanswered_.begin(), echo + 1);
        return std::nullopt;
    }
    unanswered_.clear();
    if (view_of(engine_value) == field_text) return std::nullopt;
    return engine_value;
}

template class BasicEditedField<std::string>;
template class BasicEditedField<state::SecretText>;

}  // namespace ombrivale::desktop
