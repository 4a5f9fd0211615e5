#include "connect/resolve.h"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>

namespace ombrivale::cli {

std::string lowercase(std::string_view text) {
    std::string lowered;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lowered);
    return lowered;
}

Resolution resolve(std::span<const api::Access> catalog, std::string_view query) {
    const auto by_id = std::ranges::find(catalog, query, &api::Access::id);
    if (by_id != catalog.end()) return {Resolution::Found{&*by_id}};

    const std::string wanted = lowercase(query);
    std::vector<std::string> names;
    names.reserve(catalog.size());
    for (const api::Access& access : catalog) names.push_back(lowercase(access.name));

    const auto exact = std::ranges::find(names, wanted);
    if (exact != names.end()) return {Resolution::Found{&catalog[static_cast<std::size_t>(exact - names.begin())]}};

    std::vector<const api::Access*> containing;
    for (std::size_t i = 0; i < catalog.size(); ++i)
        if (names[i].find(wanted) != std::string::npos) containing.push_back(&catalog[i]);
    if (containing.empty()) return {Resolution::NotFound{}};
    if (containing.size() == 1) return {Resolution::Found{containing.front()}};
    return {Resolution::Ambiguous{std::move(containing)}};
}

}  // namespace ombrivale::cli
