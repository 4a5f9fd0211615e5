/*
 * Reducers that change one catalog item through `change_item`: a favourite flipped at once, then
 * kept or undone when the service answers, and an icon that arrived. An id not found sends no
 * request.
 */
#include "state/arms.h"
#include "state/steps.h"

namespace ombrivale::state {

// Flipped at once; a refusal from the service flips it back.
Effect reduce(State& state, Action::ToggleFavorite action) {
    bool favorite = false;
    const bool found = change_item(state, action.id, [&](Item& item) {
        item.access.favorite = !item.access.favorite;
        favorite = item.access.favorite;
    });
    if (!found) return Effect::None{};
    return Effect::SetFavorite{.workspace = state.workspace(),
                               .session = state.session_seq,
                               .id = action.id,
                               .favorite = favorite};
}

Effect reduce(State& state, Action::FavoriteSaved action) {
    if (action.ok) return Effect::None{};
    // Set to the value before the request (the opposite of what was asked) rather than flipped
    // again.
    change_item(state, action.id, [&](Item& item) { item.access.favorite = !action.favorite; });
    return Effect::None{};
}

Effect reduce(State& state, Action::IconLoaded action) {
    // An empty icon leaves the current one in place.
    if (!action.icon) return Effect::None{};
    change_item(state, action.id, [&](Item& item) { item.icon = std::move(action.icon); });
    return Effect::None{};
}

}  // namespace ombrivale::state
