/*
 * Computes values derived from State on request instead of storing them: the user's initials and
 * the workspace switcher's two lists. Both lists read `workspace_query` through switcher_query.
 * They return pointers into `workspaces`, so they stay valid only while that vector is unchanged.
 */
#include <algorithm>

#include "state/search.h"
#include "state/sections.h"
#include "state/state.h"
#include "text/unicode.h"

namespace ombrivale::state {

namespace {

// The switcher's query as it is compared: trimmed and lower-cased; empty while it is closed.
std::string switcher_query(const std::optional<std::string>& typed) {
    // An absent query becomes empty text, so a closed switcher filters nothing.
    return text::lowercase(text::trim_white_space(typed.value_or(std::string())));
}

}  // namespace

std::string State::initials() const {
    const auto words = text::white_space_words(user.name);
    std::vector<std::string_view> chosen;
    // With no words in the name, the email stands in. One word gives one letter, and more give the
    // first and last, so "Ana Maria Souza" gives "AS".
    if (words.empty())
        chosen = {user.email};
    else if (words.size() == 1)
        chosen = {words.front()};
    else
        chosen = {words.front(), words.back()};
    std::string initials;
    for (const std::string_view word : chosen) initials += text::uppercase(text::first_character(word));
    return initials;
}

std::vector<const api::Workspace*> State::switch_recent() const {
    // Recents are listed only while no query is typed.
    if (!switcher_query(workspace_query).empty()) return {};
    constexpr std::size_t most = 3;
    std::vector<const api::Workspace*> found;
    for (const auto& alias : recent) {
        // At most three entries. Aliases that are no longer among the workspaces are skipped and
        // do not count toward the three.
        if (found.size() == most) break;
        const auto listed = std::ranges::find(workspaces, alias, &api::Workspace::alias);
        if (listed != workspaces.end()) found.push_back(&*listed);
    }
    return found;
}

std::vector<const api::Workspace*> State::switch_results() const {
    const std::string query = switcher_query(workspace_query);
    const auto qualifies = [&](const api::Workspace& workspace) {
        // A workspace qualifies when the query is a case-insensitive substring of its label or its
        // alias.
        return query.empty() || text::lowercase(workspace_label(workspace)).contains(query) ||
               text::lowercase(workspace.alias).contains(query);
    };
    std::vector<std::pair<std::string, const api::Workspace*>> keyed;
    for (const auto& workspace : workspaces)
        if (qualifies(workspace)) keyed.emplace_back(fold_accents(workspace_label(workspace)), &workspace);
    // Sorting on the accent-folded label while keeping ties stable leaves workspaces with equal
    // keys in their original order.
    std::ranges::stable_sort(keyed, {}, &std::pair<std::string, const api::Workspace*>::first);
    std::vector<const api::Workspace*> results;
    results.reserve(keyed.size());
    for (const auto& [key, workspace] : keyed) results.push_back(workspace);
    return results;
}

}  // namespace ombrivale::state
