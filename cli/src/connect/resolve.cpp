/*
 * Finds the access a query names in three passes: by id, by exact name, then by substring. It
 * returns pointers into the catalog.
 */
#include "connect/resolve.h"

#include <algorithm>
#include <cstdint>

#include "text/unicode.h"

namespace ombrivale::cli {

Resolution resolve(std::span<const api::Access> catalog, std::string_view query) {
    // The id is compared exactly, case included.
    const auto by_id = std::ranges::find(catalog, query, &api::Access::id);
    if (by_id != catalog.end()) return {Resolution::Found{&*by_id}};

    const std::string wanted = text::lowercase(query);
    std::vector<std::string> names;
    // names[i] is catalog[i]'s lower-cased name, so an index into names is also an index into
    // catalog.
    names.reserve(catalog.size());
    for (const api::Access& access : catalog) names.push_back(text::lowercase(access.name));

    const auto exact = std::ranges::find(names, wanted);
    if (exact != names.end()) return {Resolution::Found{&catalog[static_cast<std::size_t>(exact - names.begin())]}};

    std::vector<const api::Access*> containing;
    // An empty query is contained in every name, so with two or more accesses and none named "",
    // it comes back Ambiguous.
    for (std::size_t i = 0; i < catalog.size(); ++i)
        if (names[i].find(wanted) != std::string::npos) containing.push_back(&catalog[i]);
    if (containing.empty()) return {Resolution::NotFound{}};
    // A single containing name counts as found, so dev picks "Dev box" when no other name contains
    // it.
    if (containing.size() == 1) return {Resolution::Found{containing.front()}};
    return {Resolution::Ambiguous{std::move(containing)}};
}

}  // namespace ombrivale::cli
