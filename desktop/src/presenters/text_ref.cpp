#include "presenters/text_ref.h"

#include <vector>

namespace ombrivale::desktop {

std::string translate(i18n::Language language, const TextRef& text) {
    std::vector<i18n::Placeholder> placeholders;
    placeholders.reserve(text.params.size());
    for (const auto& [name, value] : text.params) placeholders.push_back({name, value});
    return i18n::t_with(i18n::resolve(language), text.key, placeholders);
}

}  // namespace ombrivale::desktop
