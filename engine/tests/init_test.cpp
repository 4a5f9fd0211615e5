/*
 * Checks init, which turns the saved local state and an optional launch link into the first State
 * and its start-up effects. Every start is expected to be Loading and to ask for ResumeSession
 * with session 0 and CheckUpdate. The file's workspace, recent list and preferences are copied in,
 * and lang takes the preferences' language. A launch link is only stored in pending_link, to be
 * acted on once the login resumes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/init.h"

namespace ombrivale::state {
namespace {

using local_state::LocalState;
using local_state::Preferences;
using local_state::Theme;
using local_state::View;

// The state every start begins from: the defaults, loading.
State loading() {
    State state;
    state.status = Status::Loading{};
    return state;
}

TEST(Init, FirstStateAndEffectsFromTheStateFileAndTheLaunchLink) {
    const Preferences chosen{.theme = Theme::Dark,
                             .language = i18n::Language::En,
                             .retina_default = true,
                             .view = View::List,
                             .collapsed_sections = {"favorites"}};
    const deep_link::Link link{.workspace = "beta", .id = "d1"};
    // The two effects every start asks for, in this order.
    const std::vector<Effect> resume_and_check{Effect::ResumeSession{.session = 0}, Effect::CheckUpdate{}};

    State remembered = loading();
    remembered.current_workspace = "acme";
    remembered.recent = {"acme", "beta"};
    // The preferences are copied whole, and their language is also set as the active lang.
    remembered.preferences = chosen;
    remembered.lang = i18n::Language::En;
    State link_waiting = loading();
    link_waiting.pending_link = link;

    struct Case {
        const char* name;
        LocalState local;
        std::optional<deep_link::Link> link;
        Start start;
    } cases[] = {
        {"no state file: the defaults, loading, and the stored login resumed and updates checked", LocalState{},
         std::nullopt, Start{.state = loading(), .effects = resume_and_check}},
        {"the workspace, the recent ones and the preferences as the file has them; the language resolved",
         LocalState{.workspace = "acme", .preferences = chosen, .recent_workspaces = {"acme", "beta"}}, std::nullopt,
         Start{.state = remembered, .effects = resume_and_check}},
        {"a launch link waits for the resume and asks nothing of its own yet", LocalState{}, link,
         Start{.state = link_waiting,
               .effects = {Effect::None{}, Effect::ResumeSession{.session = 0}, Effect::CheckUpdate{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(init(c.local, c.link), c.start);
    }
}

}  // namespace
}  // namespace ombrivale::state
