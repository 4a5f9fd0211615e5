/*
 * Resolves a text reference through the i18n tables. Gives a service name a single-line form, or a
 * translated unnamed placeholder.
 */
#include "presenters/text_ref.h"

#include <vector>

#include "text/shown.h"
#include "text/unicode.h"

namespace ombrivale::desktop {

std::string translate(i18n::Language language, const TextRef& text) {
    std::vector<i18n::Placeholder> placeholders;
    placeholders.reserve(text.params.size());
    for (const auto& [name, value] : text.params) placeholders.push_back({name, value});
    return i18n::t_with(i18n::resolve(language), text.key, placeholders);
}

std::string shown_name(i18n::Language language, std::string_view name) {
    std::string line = text::one_line(name);
    // A name made only of spaces or line breaks ends up empty here and shows the placeholder.
    if (text::trim_white_space(line).empty()) return translate(language, {"catalog.item.unnamed", {}});
    return line;
}

}  // namespace ombrivale::desktop
