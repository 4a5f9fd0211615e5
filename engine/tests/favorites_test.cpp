/*
 * Checks the reducer's favorites and icons. Toggling marks or unmarks an access at once and sends
 * SetFavorite. A refused save undoes the mark without a message, and a loaded icon is attached to
 * its item. Replies for another workspace or an earlier session, and any for an unknown id, leave
 * the state untouched. A second test checks that updates build a new catalog rather than writing
 * into the old one, so an Items handle held from before keeps its contents, while unchanged items
 * and icon bytes are shared.
 */
#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

// Icon of 20 KiB (20 × 1024 bytes) of filler. The sharing test compares the address of its buffer.
const ItemIcon png{.bytes = Shared<std::string>(std::string(20 * 1024, 'x')), .content_type = "image/png"};

// The catalog of signed_in() with one access changed.
std::function<void(State&)> item_changed(std::string id, std::function<void(Item&)> change) {
    // Builds a fresh vector of copies, changing only the item with the matching id, so the
    // expected state is made without writing into the Items the starting state holds.
    return [=](State& s) {
        std::vector<Shared<Item>> items;
        for (const auto& item : *s.items) {
            Item copy = *item;
            if (copy.access.id == id) change(copy);
            items.emplace_back(std::move(copy));
        }
        s.items = Items(std::move(items));
    };
}

// signed_in() with one access already marked favorite, for the unmark and refusal cases.
State with_favorite(std::string id) {
    return with(signed_in(), item_changed(id, [](Item& i) { i.access.favorite = true; }));
}

TEST(FavoritesReducer, Arms) {
    // A refusal restores the opposite of the favorite value the reply carries. An ok reply changes
    // nothing because the mark was already applied when toggled.
    const Case cases[] = {
        {"toggle marks at once", signed_in(), Action::ToggleFavorite{.id = "d2"},
         item_changed("d2", [](Item& i) { i.access.favorite = true; }),
         Effect::SetFavorite{.workspace = "acme", .session = session, .id = "d2", .favorite = true}},
        {"toggle unmarks at once", with_favorite("d2"), Action::ToggleFavorite{.id = "d2"},
         item_changed("d2", [](Item& i) { i.access.favorite = false; }),
         Effect::SetFavorite{.workspace = "acme", .session = session, .id = "d2", .favorite = false}},
        {"toggle of an unknown access", signed_in(), Action::ToggleFavorite{.id = "gone"}, no_change, Effect::None{}},
        {"saved", with_favorite("d2"),
         Action::FavoriteSaved{.workspace = "acme", .session = session, .id = "d2", .favorite = true, .ok = true},
         no_change, Effect::None{}},
        {"refused: undone without a message", with_favorite("d2"),
         Action::FavoriteSaved{.workspace = "acme", .session = session, .id = "d2", .favorite = true, .ok = false},
         item_changed("d2", [](Item& i) { i.access.favorite = false; }), Effect::None{}},
        {"refused for an unknown access", signed_in(),
         Action::FavoriteSaved{.workspace = "acme", .session = session, .id = "gone", .favorite = true, .ok = false},
         no_change, Effect::None{}},
        {"refusal for the workspace left", with_favorite("d2"),
         Action::FavoriteSaved{.workspace = "beta", .session = session, .id = "d2", .favorite = true, .ok = false},
         no_change, Effect::None{}},
        {"refusal of an earlier session", with_favorite("d2"),
         Action::FavoriteSaved{.workspace = "acme", .session = session - 1, .id = "d2", .favorite = true, .ok = false},
         no_change, Effect::None{}},
        {"icon arrives", signed_in(),
         Action::IconLoaded{.workspace = "acme", .session = session, .id = "d2", .icon = png},
         item_changed("d2", [](Item& i) { i.icon = png; }), Effect::None{}},
        {"no icon to show", signed_in(),
         Action::IconLoaded{.workspace = "acme", .session = session, .id = "d2", .icon = std::nullopt}, no_change,
         Effect::None{}},
        {"icon of an unknown access", signed_in(),
         Action::IconLoaded{.workspace = "acme", .session = session, .id = "gone", .icon = png}, no_change,
         Effect::None{}},
        {"icon for the workspace left", signed_in(),
         Action::IconLoaded{.workspace = "beta", .session = session, .id = "d2", .icon = png}, no_change,
         Effect::None{}},
        {"icon of an earlier session", signed_in(),
         Action::IconLoaded{.workspace = "acme", .session = session - 1, .id = "d2", .icon = png}, no_change,
         Effect::None{}},
    };
    expect_cases(cases);
}

// What a snapshot holds of the catalog is never changed under it, and an icon's image is shared,
// never copied.
TEST(FavoritesReducer, ChangesReplaceItemsAndShareIconBytes) {
    State state = signed_in();
    // A copy of the Items handle taken before any update, standing for a snapshot held elsewhere.
    const Items handed_out = state.items;
    const Items before = items_of(acme_catalog());

    update(state, Action::IconLoaded{.workspace = "acme", .session = session, .id = "d2", .icon = png});
    update(state, Action::ToggleFavorite{.id = "d1"});
    // The old handle still equals a freshly built catalog, so neither update wrote into it, and
    // the current Items sits at another address.
    EXPECT_EQ(handed_out, before);
    EXPECT_NE(state.items.address(), handed_out.address());

    const Item* d2 = state.find_item("d2");
    ASSERT_NE(d2, nullptr);
    // Same address: the item's icon holds png's own buffer, not a copy of the 20 KiB.
    EXPECT_EQ(d2->icon->bytes.address(), png.bytes.address());
    // Items that did not change are the same objects as before.
    EXPECT_EQ((*state.items)[3].address(), (*handed_out)[3].address());
}

}  // namespace
}  // namespace ombrivale::state
