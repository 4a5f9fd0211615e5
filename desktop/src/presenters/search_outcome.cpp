/*
 * When a search is typed over a ready catalog, counts the rows of every section except the
 * favourites section and turns that count into the text a screen reader announces.
 */
#include "presenters/search_outcome.h"

#include <string>
#include <variant>

namespace ombrivale::desktop {

std::optional<TextRef> search_outcome(const interface::Snapshot& snapshot) {
    if (snapshot.search.empty() || !std::holds_alternative<interface::Status::ready>(snapshot.status.value))
        return std::nullopt;
    // Every access shown is in exactly one section besides the favourites.
    std::size_t accesses = 0;
    for (const auto& section : snapshot.sections)
        if (section.key != "favorites") accesses += section.items.size();
    // No rows gives the no-match title, one row gives the singular key, and any larger count fills
    // n.
    if (accesses == 0) return TextRef{"catalog.states.noMatch.title", {}};
    if (accesses == 1) return TextRef{"catalog.accessCountOne", {}};
    return TextRef{"catalog.accessCount", {{"n", std::to_string(accesses)}}};
}

}  // namespace ombrivale::desktop
