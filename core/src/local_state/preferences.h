#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "i18n/i18n.h"

namespace ombrivale::local_state {

enum class Theme { System, Light, Dark };

// The catalog's layout.
enum class View { Grid, List };

// What the user chose for the desktop application on this computer; the same record travels
// through the engine and the user interface.
struct Preferences {
    Theme theme = Theme::System;
    i18n::Language language = i18n::Language::System;
    // High-resolution sessions: only stored and shown here.
    bool retina_default = false;
    View view = View::Grid;
    // Keys of the catalog sections drawn collapsed ("favorites", "others", "category:" and an id).
    std::vector<std::string> collapsed_sections;

    bool operator==(const Preferences&) const = default;
};

// The words kept in the state file: "system", "light", "dark" and "grid", "list". Reading is
// lenient and exact: any other text (also "Dark") is the first case.
std::string_view theme_text(Theme theme);
Theme theme_from_text(std::string_view text);
std::string_view view_text(View view);
View view_from_text(std::string_view text);

}  // namespace ombrivale::local_state
