#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/i18n.h"

namespace ombrivale::desktop {

// A text of the translation tables, named by its key, with the named values it is filled with. The
// views translate it in the snapshot's language when they show it; presenters and their tests
// speak in keys.
struct TextRef {
    std::string key;
    std::vector<std::pair<std::string, std::string>> params;

    bool operator==(const TextRef&) const = default;
};

// The text in `language` (System is resolved to the user's language first).
std::string translate(i18n::Language language, const TextRef& text);

// A name from the service as a label shows it: on one line and with no say over the direction of
// the text around it, or a visible placeholder when nothing visible is left of it.
std::string shown_name(i18n::Language language, std::string_view name);

}  // namespace ombrivale::desktop
