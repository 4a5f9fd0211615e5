/*
 * Checks that each view-side value for catalog layout, theme and language maps to its paired
 * engine value and back. One template runs every pair through both from_state and to_state.
 */
#include <gtest/gtest.h>

#include <utility>

#include "model/view_enums.h"

namespace ombrivale::desktop {
namespace {

// Each value the views send stands for its own value of the engine's, both ways.
template <class Qml, class State, std::size_t N>
void expect_pairs(const std::pair<Qml, State> (&pairs)[N], Qml (*from_state)(State), State (*to_state)(Qml)) {
    // Checking both directions catches a mapping that is right one way but swapped the other; the
    // streamed integer names the entry that failed.
    for (const auto& [qml, state] : pairs) {
        EXPECT_EQ(from_state(state), qml) << static_cast<int>(state);
        EXPECT_EQ(to_state(qml), state) << static_cast<int>(qml);
    }
}

// Every enumerator listed here must appear once in its table, or its mapping goes unchecked.
TEST(ViewEnumsTest, EachChoiceMapsOntoItsOwnEngineValue) {
    const std::pair<CatalogView::Layout, local_state::View> layouts[] = {
        {CatalogView::Layout::Grid, local_state::View::Grid},
        {CatalogView::Layout::List, local_state::View::List},
    };
    expect_pairs(layouts, CatalogView::from_state, CatalogView::to_state);
    const std::pair<Theme::Choice, local_state::Theme> themes[] = {
        {Theme::Choice::System, local_state::Theme::System},
        {Theme::Choice::Light, local_state::Theme::Light},
        {Theme::Choice::Dark, local_state::Theme::Dark},
    };
    expect_pairs(themes, Theme::from_state, Theme::to_state);
    const std::pair<Language::Choice, i18n::Language> languages[] = {
        {Language::Choice::System, i18n::Language::System},
        {Language::Choice::Pt, i18n::Language::Pt},
        {Language::Choice::En, i18n::Language::En},
    };
    expect_pairs(languages, Language::from_state, Language::to_state);
}

}  // namespace
}  // namespace ombrivale::desktop
