#include "local_state/preferences.h"

#include <array>
#include <cstddef>

namespace ombrivale::local_state {

namespace {

constexpr std::array<std::string_view, 3> theme_words{"system", "light", "dark"};
constexpr std::array<std::string_view, 2> view_words{"grid", "list"};

// The position of `text` among `words`, or 0 (the first case) when it is none of them.
template <std::size_t count>
std::size_t word_index(const std::array<std::string_view, count>& words, std::string_view text) {
    for (std::size_t i = 0; i < count; ++i) {
        if (words[i] == text) return i;
    }
    return 0;
}

}  // namespace

std::string_view theme_text(Theme theme) { return theme_words[static_cast<std::size_t>(theme)]; }
Theme theme_from_text(std::string_view text) { return static_cast<Theme>(word_index(theme_words, text)); }

std::string_view view_text(View view) { return view_words[static_cast<std::size_t>(view)]; }
View view_from_text(std::string_view text) { return static_cast<View>(word_index(view_words, text)); }

}  // namespace ombrivale::local_state
