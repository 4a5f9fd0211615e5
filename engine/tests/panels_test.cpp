#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using local_state::Preferences;
using local_state::Theme;
using local_state::View;

using namespace testing;

State searching(std::string search) {
    return with(signed_in(), [&](State& s) { s.search = std::move(search); });
}

State collapsed(std::vector<std::string> keys) {
    return with(signed_in(), [&](State& s) { s.preferences.collapsed_sections = std::move(keys); });
}

Effect saves(std::function<void(Preferences&)> change) {
    Preferences preferences = signed_in().preferences;
    change(preferences);
    return Effect::SavePreferences{.preferences = preferences};
}

TEST(PanelsReducer, Arms) {
    const Case cases[] = {
        {"view", signed_in(), Action::ViewChanged{.view = View::List},
         [](State& s) { s.preferences.view = View::List; }, saves([](Preferences& p) { p.view = View::List; })},
        {"section folded", signed_in(), Action::SectionToggled{.key = "favorites"},
         [](State& s) { s.preferences.collapsed_sections = {"favorites"}; },
         saves([](Preferences& p) { p.collapsed_sections = {"favorites"}; })},
        {"section unfolded: the first entry goes", collapsed({"others", "category:42", "others"}),
         Action::SectionToggled{.key = "others"},
         [](State& s) {
             s.preferences.collapsed_sections = {"category:42", "others"};
         },
         saves([](Preferences& p) {
             p.collapsed_sections = {"category:42", "others"};
         })},
        {"no folding while searching", searching("a"), Action::SectionToggled{.key = "favorites"}, no_change,
         Effect::None{}},
        {"warning dismissed", with(signed_in(), [](State& s) { s.warning = "aviso"; }), Action::WarningDismissed{},
         [](State& s) { s.warning.reset(); }, Effect::None{}},
        {"panel opened", signed_in(), Action::PanelToggled{}, [](State& s) { s.panel_open = true; }, Effect::None{}},
        {"panel toggled closes the switcher",
         with(signed_in(),
              [](State& s) {
                  s.panel_open = true;
                  s.workspace_query = "ac";
              }),
         Action::PanelToggled{},
         [](State& s) {
             s.panel_open = false;
             s.workspace_query.reset();
         },
         Effect::None{}},
        {"switcher opened", signed_in(), Action::WorkspaceSwitchOpened{}, [](State& s) { s.workspace_query = ""; },
         Effect::FocusWorkspaceSearch{}},
        {"switcher closed", with(signed_in(), [](State& s) { s.workspace_query = "ac"; }),
         Action::WorkspaceSwitchClosed{}, [](State& s) { s.workspace_query.reset(); }, Effect::None{}},
        {"switcher query", with(signed_in(), [](State& s) { s.workspace_query = ""; }),
         Action::WorkspaceQueryChanged{.query = "ac"}, [](State& s) { s.workspace_query = "ac"; }, Effect::None{}},
        {"switcher query while closed", signed_in(), Action::WorkspaceQueryChanged{.query = "ac"}, no_change,
         Effect::None{}},
        {"dark", signed_in(), Action::DarkModeChanged{.dark = true}, [](State& s) { s.dark = true; }, Effect::None{}},
        {"settings opened close the panel", with(signed_in(), [](State& s) { s.panel_open = true; }),
         Action::PreferencesOpened{},
         [](State& s) {
             s.prefs_open = true;
             s.panel_open = false;
         },
         Effect::None{}},
        {"settings closed", with(signed_in(), [](State& s) { s.prefs_open = true; }), Action::PreferencesClosed{},
         [](State& s) { s.prefs_open = false; }, Effect::None{}},
        {"theme", signed_in(), Action::ThemeSelected{.theme = Theme::Dark},
         [](State& s) { s.preferences.theme = Theme::Dark; }, saves([](Preferences& p) { p.theme = Theme::Dark; })},
        {"language also changes the texts' language", signed_in(),
         Action::LanguageSelected{.language = i18n::Language::En},
         [](State& s) {
             s.preferences.language = i18n::Language::En;
             s.lang = i18n::Language::En;
         },
         saves([](Preferences& p) { p.language = i18n::Language::En; })},
        {"high-resolution sessions", signed_in(), Action::RetinaDefaultToggled{.enabled = true},
         [](State& s) { s.preferences.retina_default = true; }, saves([](Preferences& p) { p.retina_default = true; })},
    };
    expect_cases(cases);
}

TEST(PanelsReducer, SeedingAtStartResolvesTheLanguage) {
    State state;
    Preferences preferences;
    preferences.language = i18n::Language::En;
    preferences.view = View::List;
    state.seed_preferences(preferences);
    state.seed_current_workspace("acme");
    EXPECT_EQ(state.preferences, preferences);
    EXPECT_EQ(state.lang, i18n::Language::En);
    EXPECT_EQ(state.current_workspace, "acme");
}

}  // namespace
}  // namespace ombrivale::state
